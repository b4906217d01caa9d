import { afterEach, describe, expect, it, vi } from 'vitest';
import { applyCatalogLanguage } from '@/i18n/i18n';
import {
  formatCompetitionDate,
  formatLocaleDateLong,
  formatLocaleDatetime,
  formatLocaleTime,
  formatLocaleTimeRange,
} from '@/utils/dateFormat';
import { getDateLocale, preloadDateLocale } from '@/utils/dateLocale';

const thursday = new Date(2026, 2, 5, 15, 7);

afterEach(() => vi.restoreAllMocks());

function systemLocales(locales: string[]) {
  vi.spyOn(navigator, 'languages', 'get').mockReturnValue(locales);
}

describe('dates in the interface language', () => {
  it('writes French until another locale has loaded', async () => {
    await applyCatalogLanguage('en');
    expect(getDateLocale().code).toBe('fr');
    expect(formatCompetitionDate(thursday)).toBe('5 mars');
    await preloadDateLocale('en');
    expect(formatCompetitionDate('2026-03-05T10:00:00')).toBe('5 Mar');
  });

  it.each(['not a date', '', null, undefined, Number.NaN])('gives an empty text for %j', (value) => {
    expect(formatCompetitionDate(value)).toBe('');
  });

  it('writes the long date in the language asked for', async () => {
    await preloadDateLocale('de');
    expect(formatLocaleDateLong(thursday, 'fr')).toBe('jeudi 5 mars');
    expect(formatLocaleDateLong(thursday, 'de')).toBe('Donnerstag 5 März');
  });
});

describe('times in the system locale', () => {
  it('follows the system, not the interface language', () => {
    systemLocales(['en-US']);
    expect(formatLocaleTime(thursday)).toBe('3:07 PM');
    expect(formatLocaleTimeRange(thursday, new Date(2026, 2, 5, 16, 30))).toBe('3:07 PM - 4:30 PM');
    systemLocales(['fr-FR']);
    expect(formatLocaleTime(thursday)).toBe('15:07');
    expect(formatLocaleDatetime(thursday)).toMatch(/^5 mars 2026.*15:07$/);
  });
});

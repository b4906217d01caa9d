import { describe, expect, it } from 'vitest';
import { applyCatalogLanguage, i18n } from '@/i18n/i18n';
import { SUPPORTED_LANGUAGES, type LanguageCode } from '@/i18n/languages';
import {
  formatRecurrencePattern,
  formatRecurrenceSummary,
  formatShortRecurrence,
  isRuleActive,
} from '@/utils/recurrence/texts';

async function translator(language: LanguageCode) {
  await applyCatalogLanguage(language);
  return i18n.getFixedT(language);
}

describe('formatRecurrencePattern', () => {
  it.each<[LanguageCode, string, number, string[], string]>([
    ['fr', 'daily', 1, [], 'Tous les jours'],
    ['fr', 'weekly', 1, ['MO', 'WE', 'FR'], 'Toutes les semaines les lundi, mercredi et vendredi'],
    ['fr', 'weekly', 2, ['TH', 'MO'], 'Toutes les 2 semaines les lundi et jeudi'],
    ['fr', 'weekly', 1, ['TH'], 'Toutes les semaines le jeudi'],
    ['fr', 'monthly', 2, [], 'Tous les 2 mois'],
    ['fr', 'yearly', 1, [], 'Toutes les années'],
    ['en', 'weekly', 2, ['MO', 'TH'], 'Every 2 weeks on Monday and Thursday'],
    ['en', 'weekly', 1, ['MO', 'WE', 'FR'], 'Every week on Monday, Wednesday and Friday'],
    ['en', 'daily', 3, [], 'Every 3 days'],
    ['en', 'monthly', 1, [], 'Every month'],
    ['en', 'hourly', 1, [], ''],
  ])('%s: %s every %i on %j', async (language, frequency, interval, byDay, expected) => {
    const t = await translator(language);
    expect(formatRecurrencePattern({ frequency, interval, by_day: byDay }, t)).toBe(expected);
  });

  it('has its words in every language of the interface', async () => {
    for (const language of SUPPORTED_LANGUAGES) {
      const t = await translator(language);
      for (const frequency of ['daily', 'weekly', 'monthly', 'yearly']) {
        for (const interval of [1, 2]) {
          const text = formatRecurrencePattern({ frequency, interval, by_day: ['MO', 'SU'] }, t);
          expect(text, `${language} ${frequency} ${interval}`).not.toMatch(/recurrence\.|^$/);
          expect(text.includes('2')).toBe(interval === 2);
        }
      }
    }
  });
});

describe('formatRecurrenceSummary and formatShortRecurrence', () => {
  it('lists days, length and end', async () => {
    const en = await translator('en');
    expect(
      formatRecurrenceSummary(
        { frequency: 'weekly', by_day: '["TH","MO"]', duration_min: 75, until: '2025-06-30T12:00:00Z' },
        en,
        'en',
      ),
    ).toBe('Mon, Thu • 75 min • Until 06/30/2025');
    const fr = await translator('fr');
    expect(formatRecurrenceSummary({ frequency: 'weekly', by_day: ['MO'], count: 12 }, fr, 'fr')).toBe(
      'Lun • 90 min • 12 cours',
    );
    expect(formatRecurrenceSummary({ frequency: 'daily', until: '2025-06-30T12:00:00Z' }, fr, 'fr')).toBe(
      "90 min • Jusqu'au 30/06/2025",
    );
  });

  it('gives the table’s short form', async () => {
    const t = await translator('en');
    expect(formatShortRecurrence({ frequency: 'weekly', interval: 2, by_day: ['MO', 'TH'] }, t)).toBe(
      'Mon, Thu',
    );
    expect(formatShortRecurrence({ frequency: 'daily', interval: 1 }, t)).toBe('Daily');
    expect(formatShortRecurrence({ frequency: 'daily', interval: 3 }, t)).toBe('Every 3d');
    expect(formatShortRecurrence({ frequency: 'monthly', interval: 2 }, t)).toBe('Every 2 mo');
    expect(formatShortRecurrence({ frequency: 'yearly', interval: 1 }, t)).toBe('Yearly');
  });
});

describe('isRuleActive', () => {
  const now = new Date('2025-05-01T00:00:00Z');
  it.each<[string | null, boolean]>([
    [null, true],
    ['2025-05-02T00:00:00Z', true],
    ['2025-04-30T00:00:00Z', false],
  ])('until %s: %s', (until, active) => {
    expect(isRuleActive({ until }, now)).toBe(active);
  });
});

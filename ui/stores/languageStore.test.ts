import { afterEach, describe, expect, it, vi } from 'vitest';

const KEY = 'kora-language-storage';

afterEach(() => {
  vi.restoreAllMocks();
  localStorage.clear();
});

/** A fresh start of the application with this stored value and these system locales. */
async function start(stored: string | null, systemLocales: string[]) {
  vi.resetModules();
  localStorage.clear();
  if (stored !== null) localStorage.setItem(KEY, stored);
  vi.spyOn(navigator, 'languages', 'get').mockReturnValue(systemLocales);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  const { useLanguageStore } = await import('@/stores/languageStore');
  const { getApiLanguage } = await import('@/services/apiSession');
  const { i18n } = await import('@/i18n/i18n');
  await vi.waitFor(() => expect(useLanguageStore.getState().isHydrated).toBe(true));
  return { useLanguageStore, getApiLanguage, i18n };
}

const stored = (state: object) => JSON.stringify({ state, version: 0 });

describe('language at start', () => {
  it.each([
    { saved: null, system: ['pt-BR'], language: 'pt-BR', preference: 'system' },
    { saved: null, system: ['pt-AO'], language: 'pt-PT', preference: 'system' },
    { saved: null, system: ['zh-CN'], language: 'fr', preference: 'system' },
    { saved: stored({ preference: 'en' }), system: ['fr-FR'], language: 'en', preference: 'en' },
    {
      saved: stored({ preference: 'system', currentLanguage: 'ja' }),
      system: ['de-DE'],
      language: 'de',
      preference: 'system',
    },
    { saved: stored({ preference: 'klingon' }), system: ['it-IT'], language: 'it', preference: 'system' },
    { saved: '{not json', system: ['en-US'], language: 'fr', preference: 'system' },
  ])('stored $saved on a $system system → $language', async ({ saved, system, language, preference }) => {
    const app = await start(saved, system);
    expect(app.useLanguageStore.getState()).toMatchObject({ preference, currentLanguage: language });
    expect(app.i18n.language).toBe(language);
    expect(app.getApiLanguage()).toBe(language);
  });
});

describe('setLanguagePreference', () => {
  it('applies the language everywhere and persists only the preference', async () => {
    const app = await start(null, ['fr-FR']);
    expect(app.i18n.t('common:buttons.close')).toBe('Fermer');

    await app.useLanguageStore.getState().setLanguagePreference('ja');

    expect(app.i18n.t('common:buttons.close')).toBe('閉じる');
    expect(app.getApiLanguage()).toBe('ja');
    expect(localStorage.getItem(KEY)).toBe('{"state":{"preference":"ja"},"version":0}');

    await app.useLanguageStore.getState().setLanguagePreference('system');
    expect(app.useLanguageStore.getState().currentLanguage).toBe('fr');
    expect(localStorage.getItem(KEY)).toBe('{"state":{"preference":"system"},"version":0}');
  });
});

import type { Locale } from 'date-fns';
import { fr } from 'date-fns/locale/fr';
import { i18n } from '@/i18n/i18n';
import { isSupportedLanguage, type LanguageCode } from '@/i18n/languages';

/**
 * Date locales are fetched on demand, one chunk per language; French ships with the bundle and
 * stands in for any locale not loaded (yet, or ever when loading fails).
 */
const importers: Record<LanguageCode, () => Promise<Locale>> = {
  fr: async () => fr,
  en: () => import('date-fns/locale/en-US').then((module) => module.enUS),
  es: () => import('date-fns/locale/es').then((module) => module.es),
  de: () => import('date-fns/locale/de').then((module) => module.de),
  it: () => import('date-fns/locale/it').then((module) => module.it),
  ja: () => import('date-fns/locale/ja').then((module) => module.ja),
  nl: () => import('date-fns/locale/nl').then((module) => module.nl),
  'pt-PT': () => import('date-fns/locale/pt').then((module) => module.pt),
  'pt-BR': () => import('date-fns/locale/pt-BR').then((module) => module.ptBR),
};

const loaded = new Map<LanguageCode, Locale>([['fr', fr]]);
const pending = new Map<LanguageCode, Promise<void>>();

export function preloadDateLocale(language: LanguageCode): Promise<void> {
  if (loaded.has(language)) return Promise.resolve();
  let loading = pending.get(language);
  if (!loading) {
    loading = importers[language]()
      .then((locale) => {
        loaded.set(language, locale);
      })
      .catch((error: unknown) => {
        console.warn(`[i18n] Date locale "${language}" failed to load; dates stay in French`, error);
        pending.delete(language);
      });
    pending.set(language, loading);
  }
  return loading;
}

export function getLanguageDateLocale(language: string): Locale {
  return (isSupportedLanguage(language) && loaded.get(language)) || fr;
}

/** The date locale of the current interface language. */
export function getDateLocale(): Locale {
  return getLanguageDateLocale(i18n.language);
}

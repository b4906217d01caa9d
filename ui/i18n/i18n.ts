import i18next from 'i18next';
import { initReactI18next } from 'react-i18next';
import { loadLanguageCatalogs } from '@/i18n/catalogs';
import {
  DEFAULT_LANGUAGE,
  DEFAULT_NAMESPACE,
  NAMESPACES,
  SUPPORTED_LANGUAGES,
  type LanguageCode,
} from '@/i18n/languages';

/**
 * The application's single text catalog instance. There is no fallback language: a key the
 * current language lacks shows its path, so gaps are visible instead of silently mixed in.
 */
export const i18n = i18next.createInstance();

void i18n.use(initReactI18next).init({
  lng: DEFAULT_LANGUAGE,
  fallbackLng: false,
  supportedLngs: [...SUPPORTED_LANGUAGES],
  // `pt-PT` and `pt-BR` are distinct catalogs; never collapse them to `pt`.
  load: 'currentOnly',
  nonExplicitSupportedLngs: false,
  ns: [...NAMESPACES],
  defaultNS: DEFAULT_NAMESPACE,
  fallbackNS: DEFAULT_NAMESPACE,
  resources: {},
  partialBundledLanguages: true,
  interpolation: { escapeValue: false },
  returnNull: false,
  returnEmptyString: false,
  react: { useSuspense: false },
  initAsync: false,
});

// CLDR gives French, Spanish, Italian and Portuguese a "many" form that only covers round
// millions; catalogs carry `_one`/`_other` (and `_zero`), so that form reads the `_other` text.
const pluralResolver = i18n.services.pluralResolver as {
  getSuffix(code: string, count: number, options?: object): string;
};
const cldrSuffix = pluralResolver.getSuffix.bind(pluralResolver);
pluralResolver.getSuffix = (code, count, options) =>
  cldrSuffix(code, count, options).replace(/_many$/, '_other');

i18n.on('languageChanged', (language) => {
  if (typeof document !== 'undefined') document.documentElement.lang = language;
});

let loadedLanguage: LanguageCode | null = null;
let latestRequest = 0;

/**
 * Loads the language's catalogs, switches every mounted text to it and drops the catalogs of
 * the previous language so only one language is held in memory. When languages are asked for
 * in quick succession, the last one asked wins.
 */
export async function applyCatalogLanguage(language: LanguageCode): Promise<void> {
  const request = ++latestRequest;
  if (loadedLanguage !== language) {
    const catalogs = await loadLanguageCatalogs(language);
    if (request !== latestRequest) return;
    for (const namespace of NAMESPACES) {
      i18n.addResourceBundle(language, namespace, catalogs[namespace], true, true);
    }
    const previous = loadedLanguage;
    loadedLanguage = language;
    if (previous && previous !== language) {
      for (const namespace of NAMESPACES) i18n.removeResourceBundle(previous, namespace);
    }
  }
  if (i18n.language !== language) await i18n.changeLanguage(language);
}

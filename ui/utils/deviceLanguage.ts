import {
  DEFAULT_LANGUAGE,
  SUPPORTED_LANGUAGES,
  isSupportedLanguage,
  type LanguageCode,
} from '@/i18n/languages';

const SUPPORTED_BY_LOWERCASE = new Map<string, LanguageCode>(
  SUPPORTED_LANGUAGES.map((code) => [code.toLowerCase(), code]),
);

/** The system's preferred locales, most preferred first; empty when they cannot be read. */
export function readSystemLocales(): string[] {
  try {
    if (typeof navigator === 'undefined') return [];
    const locales = navigator.languages?.length ? navigator.languages : [navigator.language];
    return locales.filter((locale): locale is string => typeof locale === 'string' && locale.length > 0);
  } catch {
    return [];
  }
}

function languagePart(tag: string): string {
  return tag.replace('_', '-').split('-')[0]!.toLowerCase();
}

/**
 * The interface language the system asks for: an exact supported tag wins ("pt-BR"), then the
 * bare language ("en-GB" gives "en"); any other Portuguese gets the European catalogs.
 */
export function getDeviceLanguage(locales: readonly string[] = readSystemLocales()): LanguageCode {
  for (const raw of locales) {
    const tag = raw.replace('_', '-');
    const exact = SUPPORTED_BY_LOWERCASE.get(tag.toLowerCase());
    if (exact) return exact;
    const language = languagePart(tag);
    if (isSupportedLanguage(language)) return language;
    if (language === 'pt') return 'pt-PT';
  }
  return DEFAULT_LANGUAGE;
}

/**
 * Whether a system locale is a language tag the Intl formatters accept. A POSIX "C" locale (what
 * a web view reports on a machine without a configured language) is not, and the host's engine
 * throws on it where Chromium quietly falls back.
 */
function isLanguageTag(locale: string): boolean {
  try {
    return Intl.getCanonicalLocales(locale.replace(/_/g, '-')).length > 0;
  } catch {
    return false;
  }
}

/** The first system locale that names a region, else the first one, else "fr-FR". */
export function getSystemLocaleTag(locales: readonly string[] = readSystemLocales()): string {
  const tags = locales.filter(isLanguageTag);
  const withRegion = tags.find((locale) => /[-_][A-Za-z]{2}\b|[-_]\d{3}\b/.test(locale));
  return withRegion ?? tags[0] ?? 'fr-FR';
}

export function getSystemLocaleString(locales?: readonly string[]): string {
  return getSystemLocaleTag(locales).replace(/_/g, '-');
}

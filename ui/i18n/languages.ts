/** Languages of the interface, in the order the application declares them. */
export const SUPPORTED_LANGUAGES = ['fr', 'en', 'es', 'de', 'it', 'ja', 'nl', 'pt-PT', 'pt-BR'] as const;

export type LanguageCode = (typeof SUPPORTED_LANGUAGES)[number];

export const DEFAULT_LANGUAGE: LanguageCode = 'fr';

/** The choices offered by the language picker; the other languages follow the system only. */
export const PICKER_LANGUAGES = ['system', 'fr', 'en', 'ja'] as const;

export type LanguagePreference = 'system' | LanguageCode;

/** Catalog namespaces, in declaration order; `common` is the default one. */
export const NAMESPACES = [
  'common',
  'auth',
  'validation',
  'academy',
  'profile',
  'classes',
  'feed',
  'owner',
  'admin',
  'materials',
  'payments',
  'navigation',
  'errors',
  'stats',
  'stages',
  'onboarding',
  'merchandising',
  'commandPalette',
  'federationLicenses',
] as const;

export type Namespace = (typeof NAMESPACES)[number];

export const DEFAULT_NAMESPACE: Namespace = 'common';

export function isSupportedLanguage(value: unknown): value is LanguageCode {
  return typeof value === 'string' && (SUPPORTED_LANGUAGES as readonly string[]).includes(value);
}

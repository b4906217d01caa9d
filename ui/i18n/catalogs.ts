import { NAMESPACES, type LanguageCode, type Namespace } from '@/i18n/languages';

export type Catalog = { [key: string]: string | Catalog };

type LanguageBundle = Record<string, Catalog>;

/**
 * One lazy loader per language (see ./bundles): a session only downloads, and keeps, the
 * catalogs of the language in use.
 */
const bundles = import.meta.glob<LanguageBundle>('./bundles/*.ts', { import: 'default' });

/** Every namespace of one language; a namespace without a file is an empty catalog. */
export async function loadLanguageCatalogs(language: LanguageCode): Promise<Record<Namespace, Catalog>> {
  const load = bundles[`./bundles/${language}.ts`];
  const files: LanguageBundle = load ? await load() : {};
  return Object.fromEntries(
    NAMESPACES.map((namespace) => [namespace, files[`../locales/${language}/${namespace}.json`] ?? {}]),
  ) as Record<Namespace, Catalog>;
}

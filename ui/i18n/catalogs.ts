import { NAMESPACES, type LanguageCode, type Namespace } from '@/i18n/languages';

export type Catalog = { [key: string]: string | Catalog };

/**
 * One lazy loader per catalog file. Vite turns each language directory into its own chunks,
 * so a session only ever downloads (and keeps) the catalogs of the language in use.
 */
const loaders = import.meta.glob<Catalog>('./locales/*/*.json', { import: 'default' });

function loaderFor(language: LanguageCode, namespace: Namespace) {
  return loaders[`./locales/${language}/${namespace}.json`];
}

/** Every namespace of one language; a namespace without a file is an empty catalog. */
export async function loadLanguageCatalogs(language: LanguageCode): Promise<Record<Namespace, Catalog>> {
  const entries = await Promise.all(
    NAMESPACES.map(async (namespace) => {
      const load = loaderFor(language, namespace);
      return [namespace, load ? await load() : {}] as const;
    }),
  );
  return Object.fromEntries(entries) as Record<Namespace, Catalog>;
}

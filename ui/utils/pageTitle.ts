/**
 * The catalog key of a path's title, given each screen's own title (`navigation:routes.*` keys by
 * path): the path's entry, else the entry of the longest titled prefix (other than "/", which
 * would otherwise title every page "Schedule"), else none.
 */
export function routeTitleKey(pathname: string, titles: Record<string, string>): string | null {
  const path = pathname.length > 1 ? pathname.replace(/\/+$/, '') : pathname;
  if (titles[path]) return `routes.${titles[path]}`;
  let best: string | null = null;
  for (const prefix of Object.keys(titles)) {
    if (prefix === '/' || !path.startsWith(`${prefix}/`)) continue;
    if (!best || prefix.length > best.length) best = prefix;
  }
  return best ? `routes.${titles[best]}` : null;
}

/** "Dojova - Classes", or the application name alone for a path without a title. */
export function pageTitle(
  pathname: string,
  titles: Record<string, string>,
  translate: (key: string) => string,
): string {
  const appName = translate('appName');
  const key = routeTitleKey(pathname, titles);
  return key ? `${appName} - ${translate(key)}` : appName;
}

/** The `navigation:routes.*` text of each path that has its own title. */
const ROUTE_TITLES: Record<string, string> = {
  '/': 'index',
  '/feed': 'feed',
  '/classement': 'classement',
  '/profil': 'profil',
  '/owner': 'owner',
  '/admin': 'admin',
  '/login': 'login',
  '/signup': 'signup',
  '/discover': 'discover',
  '/design': 'design',
  '/owner/users': 'ownerUsers',
  '/owner/classes': 'ownerClasses',
  '/owner/stages': 'ownerStages',
  '/owner/materials': 'ownerMaterials',
  '/owner/addresses': 'ownerAddresses',
  '/owner/statistics': 'ownerStatistics',
  '/owner/academy-edit': 'ownerAcademyEdit',
  '/owner/products': 'ownerProducts',
  '/owner/subscriptions': 'ownerSubscriptions',
  '/owner/attention': 'ownerAttention',
  '/owner/ratings': 'ownerRatings',
  '/admin/academies': 'adminAcademies',
  '/admin/users': 'adminUsers',
  '/admin/classes': 'adminClasses',
  '/admin/stages': 'adminStages',
  '/admin/competitions': 'adminCompetitions',
};

/**
 * The catalog key of a path's title: its own entry, else the entry of the longest listed prefix
 * (other than "/", which would otherwise title every page "Schedule"), else none.
 */
export function routeTitleKey(pathname: string): string | null {
  const path = pathname.length > 1 ? pathname.replace(/\/+$/, '') : pathname;
  if (ROUTE_TITLES[path]) return `routes.${ROUTE_TITLES[path]}`;
  let best: string | null = null;
  for (const prefix of Object.keys(ROUTE_TITLES)) {
    if (prefix === '/' || !path.startsWith(`${prefix}/`)) continue;
    if (!best || prefix.length > best.length) best = prefix;
  }
  return best ? `routes.${ROUTE_TITLES[best]}` : null;
}

/** "Dojova - Classes", or the application name alone for a path without a title. */
export function pageTitle(pathname: string, translate: (key: string) => string): string {
  const appName = translate('appName');
  const key = routeTitleKey(pathname);
  return key ? `${appName} - ${translate(key)}` : appName;
}

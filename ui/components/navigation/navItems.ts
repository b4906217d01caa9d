/** One destination of the side bar and the tab bar. */
export interface NavItem {
  /** The tab's name, also its `navigation:tabs.*` title. */
  key: 'index' | 'feed' | 'discover' | 'classement' | 'owner' | 'admin' | 'profil';
  path: string;
  icon: string;
  /** Who sees it: everyone, academy managers or platform administrators. */
  audience: 'everyone' | 'academyManagers' | 'administrators';
  /** Paths highlighted as this item besides its own. */
  matchPrefix?: string;
}

export const MAIN_NAV_ITEMS: NavItem[] = [
  { key: 'index', path: '/', icon: 'event', audience: 'everyone' },
  { key: 'feed', path: '/feed', icon: 'groups', audience: 'everyone' },
  { key: 'discover', path: '/discover', icon: 'emoji_events', audience: 'everyone' },
  { key: 'classement', path: '/classement', icon: 'leaderboard', audience: 'everyone' },
];

export const BOTTOM_NAV_ITEMS: NavItem[] = [
  {
    key: 'owner',
    path: '/owner/dashboard',
    icon: 'dashboard',
    audience: 'academyManagers',
    matchPrefix: '/owner',
  },
  {
    key: 'admin',
    path: '/admin',
    icon: 'admin_panel_settings',
    audience: 'administrators',
    matchPrefix: '/admin',
  },
  { key: 'profil', path: '/profil', icon: 'person', audience: 'everyone' },
];

/** The bottom tabs of the phone layout, in their order. */
export const TAB_BAR_ITEMS: NavItem[] = [
  ...MAIN_NAV_ITEMS,
  { ...BOTTOM_NAV_ITEMS[0], path: '/owner' },
  BOTTOM_NAV_ITEMS[1],
  BOTTOM_NAV_ITEMS[2],
];

/** Paths of the tabs group: the tab bar shows on them, not on the stacked screens above. */
export const TAB_PATHS = [
  '/',
  '/feed',
  '/discover',
  '/classement',
  '/supports',
  '/owner',
  '/admin',
  '/design',
  '/profil',
];

export function isItemActive(item: NavItem, pathname: string): boolean {
  const prefix = item.matchPrefix;
  if (prefix) return pathname === prefix || pathname.startsWith(`${prefix}/`);
  return item.path === '/'
    ? pathname === '/'
    : pathname === item.path || pathname.startsWith(`${item.path}/`);
}

export function visibleItems(
  items: NavItem[],
  roles: { isAcademyManager: boolean; isAdmin: boolean },
): NavItem[] {
  return items.filter(
    (item) =>
      item.audience === 'everyone' ||
      (item.audience === 'academyManagers' && roles.isAcademyManager) ||
      (item.audience === 'administrators' && roles.isAdmin),
  );
}

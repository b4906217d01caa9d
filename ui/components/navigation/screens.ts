/**
 * What the frame knows of each screen comes from the screen's own route file: its `staticData`
 * names its title, its side-bar / tab entry and its palette row. The side bar, the tab bar, the
 * palette and the page title are all read from the route tree, so a screen that is not part of
 * the build has no entry anywhere, and adding one edits no list beside its own file.
 */

/** Who sees an entry: everyone, academy managers, owners of the current academy, administrators. */
export type Audience = 'everyone' | 'academyManagers' | 'academyOwners' | 'administrators';

/** A screen's place in the side bar and the tab bar. */
export interface NavEntry {
  /** `navigation:tabs.*`, also the test id suffix. */
  key: string;
  icon: string;
  /** The side bar's upper list, or its lower one (above the collapse toggle). */
  section: 'main' | 'bottom';
  /** Position among all entries; the tab bar takes the main ones, then the bottom ones. */
  order: number;
  audience: Audience;
  /** Where the phone's tab leads when not to the screen itself. */
  tabPath?: string;
  /** Paths highlighted as this entry besides the screen's own. */
  matchPrefix?: string;
}

/** A screen's row in the command palette. */
export interface PaletteEntry {
  /** `commandPalette:items.*` (label) and `commandPalette:keywords.*` (comma-separated words). */
  key: string;
  kind: 'navigation' | 'action';
  icon: string;
  audience: Audience;
  order: number;
}

/** The owner area's menu sections, in the order the menu shows them. */
export type OwnerMenuSection = 'management' | 'content' | 'analytics' | 'commerce' | 'shop';

/**
 * A screen's row in the owner area's menu (side menu on wide layouts, the owner tab on phones).
 * Rows of the "Actions required" section are not declared here: they come from the badge aggregate.
 */
export interface OwnerMenuEntry {
  section: OwnerMenuSection;
  /** `owner:menu.<key>.title` and `.description`, also the test id suffix. */
  key: string;
  icon: string;
  order: number;
  /** `academyManagers` = owners and professors. */
  audience: Audience;
}

declare module '@tanstack/react-router' {
  interface StaticDataRouteOption {
    /** `navigation:routes.*`: the page title, also for the paths below this one. */
    title?: string;
    nav?: NavEntry;
    palette?: PaletteEntry;
    ownerMenu?: OwnerMenuEntry;
    /** Shown over the screen that opened it (see `ui/lib/modalScreens.ts`). */
    modal?: boolean;
  }
}

/** The parts of a route the collection reads; the router's own routes fit it. */
export interface RouteNode {
  id: string;
  fullPath: string;
  options?: { staticData?: import('@tanstack/react-router').StaticDataRouteOption };
  children?: Record<string, RouteNode> | RouteNode[];
}

export interface Screen {
  id: string;
  /** The address, without trailing "/" (except the home screen's "/"). */
  path: string;
  /** Drawn among the tabs: the bottom tab bar shows on it. */
  isTab: boolean;
  title?: string;
  nav?: NavEntry;
  palette?: PaletteEntry;
  ownerMenu?: OwnerMenuEntry;
  modal: boolean;
}

export interface Roles {
  isAcademyManager: boolean;
  isAcademyOwner: boolean;
  isAdmin: boolean;
}

export function normalisePath(path: string): string {
  return path.length > 1 ? path.replace(/\/+$/, '') || '/' : path;
}

function childrenOf(node: RouteNode): RouteNode[] {
  if (!node.children) return [];
  return Array.isArray(node.children) ? node.children : Object.values(node.children);
}

const collected = new WeakMap<RouteNode, Screen[]>();

/** Every screen of the tree (routes without children), in tree order; computed once per tree. */
export function collectScreens(root: RouteNode): Screen[] {
  const known = collected.get(root);
  if (known) return known;
  const screens: Screen[] = [];
  const walk = (node: RouteNode) => {
    const children = childrenOf(node);
    if (children.length === 0 && node !== root) {
      const data = node.options?.staticData ?? {};
      screens.push({
        id: node.id,
        path: normalisePath(node.fullPath),
        isTab: node.id.includes('/(tabs)/'),
        title: data.title,
        nav: data.nav,
        palette: data.palette,
        ownerMenu: data.ownerMenu,
        modal: data.modal === true,
      });
    }
    children.forEach(walk);
  };
  walk(root);
  collected.set(root, screens);
  return screens;
}

export function allowed(audience: Audience, roles: Roles): boolean {
  switch (audience) {
    case 'everyone':
      return true;
    case 'academyManagers':
      return roles.isAcademyManager;
    case 'academyOwners':
      return roles.isAcademyOwner;
    case 'administrators':
      return roles.isAdmin;
  }
}

/** One destination of the side bar or the tab bar. */
export interface NavItem extends NavEntry {
  path: string;
}

/** The side bar's entries of one section, or the tab bar's (all sections), that the user sees. */
export function navItems(screens: Screen[], roles: Roles, place: 'main' | 'bottom' | 'tabs'): NavItem[] {
  const items = screens
    .filter((screen): screen is Screen & { nav: NavEntry } => screen.nav !== undefined)
    .filter((screen) => allowed(screen.nav.audience, roles))
    .filter((screen) => place === 'tabs' || screen.nav.section === place)
    .map((screen) => ({
      ...screen.nav,
      path: place === 'tabs' ? (screen.nav.tabPath ?? screen.path) : screen.path,
    }));
  const rank = (item: NavItem) => (item.section === 'main' ? 0 : 1);
  return items.sort((a, b) => rank(a) - rank(b) || a.order - b.order);
}

export function isItemActive(item: NavItem, pathname: string): boolean {
  const prefix = item.matchPrefix;
  if (prefix) return pathname === prefix || pathname.startsWith(`${prefix}/`);
  return item.path === '/'
    ? pathname === '/'
    : pathname === item.path || pathname.startsWith(`${item.path}/`);
}

/** Whether the phone's tab bar shows on a path: a tab screen, a path below one, or an entry's area. */
export function isTabPath(screens: Screen[], pathname: string): boolean {
  const path = normalisePath(pathname);
  const under = (base: string) =>
    base === '/' ? path === '/' : path === base || path.startsWith(`${base}/`);
  return screens.some(
    (screen) =>
      (screen.isTab && under(screen.path)) ||
      (screen.nav?.matchPrefix !== undefined && under(screen.nav.matchPrefix)),
  );
}

/** One row of the command palette. */
export interface PaletteItem extends PaletteEntry {
  path: string;
}

export function paletteItems(screens: Screen[]): PaletteItem[] {
  return screens
    .filter((screen): screen is Screen & { palette: PaletteEntry } => screen.palette !== undefined)
    .map((screen) => ({ ...screen.palette, path: screen.path }))
    .sort((a, b) => a.order - b.order);
}

/**
 * The rows the user may run that match the query: label or a keyword containing the trimmed
 * query, case ignored. A blank query lists everything the user may run.
 */
export function matchingItems(
  items: PaletteItem[],
  query: string,
  roles: Roles,
  labelOf: (item: PaletteItem) => string,
  keywordsOf: (item: PaletteItem) => string[],
): PaletteItem[] {
  const needle = query.trim().toLowerCase();
  return items.filter((item) => {
    if (!allowed(item.audience, roles)) return false;
    if (!needle) return true;
    return [labelOf(item), ...keywordsOf(item)].some((text) => text.toLowerCase().includes(needle));
  });
}

/** A catalog's keyword text ("schedule, agenda, cours") as words. */
export function splitKeywords(text: string): string[] {
  return text
    .split(',')
    .map((word) => word.trim())
    .filter(Boolean);
}

/** Path → `navigation:routes.*` key of every screen that names its title. */
export function routeTitles(screens: Screen[]): Record<string, string> {
  const titles: Record<string, string> = {};
  for (const screen of screens) if (screen.title) titles[screen.path] = screen.title;
  return titles;
}

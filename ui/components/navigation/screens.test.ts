import { describe, expect, it } from 'vitest';
import { router } from '@/lib/router';
import en from '@/i18n/locales/en/commandPalette.json';
import navigation from '@/i18n/locales/en/navigation.json';
import {
  collectScreens,
  isTabPath,
  matchingItems,
  navItems,
  paletteItems,
  routeTitles,
  splitKeywords,
  type Audience,
  type NavEntry,
  type RouteNode,
  type Roles,
} from '@/components/navigation/screens';

const student: Roles = { isAcademyManager: false, isAdmin: false, isAcademyOwner: false };
const professor: Roles = { isAcademyManager: true, isAdmin: false, isAcademyOwner: false };
const owner: Roles = { isAcademyManager: true, isAdmin: false, isAcademyOwner: true };
const admin: Roles = { isAcademyManager: false, isAdmin: true, isAcademyOwner: false };

type Row = [path: string, key: string, kind: 'navigation' | 'action', audience: Audience];
/** Every palette row the finished application has, each declared by its own screen. */
const PALETTE: Row[] = [
  ['/', 'agenda', 'navigation', 'everyone'],
  ['/feed', 'academy', 'navigation', 'everyone'],
  ['/discover', 'discover', 'navigation', 'everyone'],
  ['/classement', 'ranking', 'navigation', 'everyone'],
  ['/profil', 'profile', 'navigation', 'everyone'],
  ['/owner/dashboard', 'dashboard', 'navigation', 'academyManagers'],
  ['/owner/academy-edit', 'academyEdit', 'navigation', 'academyManagers'],
  ['/owner/users', 'users', 'navigation', 'academyManagers'],
  ['/owner/classes', 'classes', 'navigation', 'academyManagers'],
  ['/owner/statistics', 'statistics', 'navigation', 'academyManagers'],
  ['/admin', 'admin', 'navigation', 'administrators'],
  ['/admin/stages', 'adminStages', 'navigation', 'administrators'],
  ['/class-form', 'createClass', 'action', 'academyOwners'],
  ['/stage-form', 'createStage', 'action', 'academyOwners'],
  ['/create-post', 'createPost', 'action', 'academyOwners'],
  ['/edit-profile', 'editProfile', 'action', 'everyone'],
];

const NAV: [path: string, NavEntry][] = [
  ['/', { key: 'index', icon: 'event', section: 'main', order: 10, audience: 'everyone' }],
  ['/feed', { key: 'feed', icon: 'groups', section: 'main', order: 20, audience: 'everyone' }],
  ['/profil', { key: 'profil', icon: 'person', section: 'bottom', order: 70, audience: 'everyone' }],
  [
    '/owner/dashboard',
    {
      key: 'owner',
      icon: 'dashboard',
      section: 'bottom',
      order: 50,
      audience: 'academyManagers',
      tabPath: '/owner',
      matchPrefix: '/owner',
    },
  ],
  ['/admin', { key: 'admin', icon: 'shield', section: 'bottom', order: 60, audience: 'administrators' }],
];

/** A route tree shaped like the router's: groups without paths, screens as leaves. */
function fixtureTree(): RouteNode {
  const leaf = (id: string, fullPath: string, staticData: object): RouteNode => ({
    id,
    fullPath,
    options: { staticData },
  });
  const screens = new Map<string, object>();
  PALETTE.forEach(([path, key, kind, audience], order) =>
    screens.set(path, { palette: { key, kind, audience, icon: 'x', order } }),
  );
  NAV.forEach(([path, nav]) => screens.set(path, { ...screens.get(path), nav }));
  const tabs = new Set(['/', '/feed', '/profil', '/admin']);
  return {
    id: '__root__',
    fullPath: '/',
    children: {
      app: {
        id: '/(app)',
        fullPath: '/',
        children: [...screens].map(([path, data]) =>
          leaf(tabs.has(path) ? `/(app)/(tabs)${path}` : `/(app)${path}`, path, data),
        ),
      },
    },
  };
}

const label = (item: { key: string }) => (en.items as Record<string, string>)[item.key];
const keywords = (item: { key: string }) =>
  splitKeywords((en.keywords as Record<string, string>)[item.key] ?? '');

describe('entries declared by the screens', () => {
  const screens = collectScreens(fixtureTree());
  const keys = (query: string, roles: Roles) =>
    matchingItems(paletteItems(screens), query, roles, label, keywords).map((item) => item.key);

  it.each([
    ['stat', professor, ['statistics']],
    ['stat', student, []],
    ['  STAT ', owner, ['statistics']],
    ['membres', professor, ['users']],
    ['admin', student, []],
    ['workshop', admin, ['adminStages']],
    ['créer', owner, ['createClass', 'createStage', 'createPost']],
    ['créer', professor, []],
    ['profil', student, ['profile', 'editProfile']],
  ])('palette: "%s" for %o', (query, roles, expected) => {
    expect(keys(query, roles)).toEqual(expected);
  });

  it('palette: lists every allowed row for a blank query, in the declared order', () => {
    expect(keys('  ', student)).toEqual([
      'agenda',
      'academy',
      'discover',
      'ranking',
      'profile',
      'editProfile',
    ]);
  });

  it('side bar and tab bar: sections, order, roles and the tab path', () => {
    const keysOf = (roles: Roles, place: 'main' | 'bottom' | 'tabs') =>
      navItems(screens, roles, place).map((item) => `${item.key} ${item.path}`);
    expect(keysOf(student, 'main')).toEqual(['index /', 'feed /feed']);
    expect(keysOf(student, 'bottom')).toEqual(['profil /profil']);
    expect(keysOf(professor, 'bottom')).toEqual(['owner /owner/dashboard', 'profil /profil']);
    expect(keysOf({ ...professor, isAdmin: true }, 'tabs')).toEqual([
      'index /',
      'feed /feed',
      'owner /owner',
      'admin /admin',
      'profil /profil',
    ]);
  });

  it.each([
    ['/', true],
    ['/profil', true],
    ['/feed/12', true],
    ['/owner/users', true],
    ['/class-form', false],
    ['/profile/3', false],
  ])('tab bar on %s: %s', (path, shown) => {
    expect(isTabPath(screens, path)).toBe(shown);
  });
});

describe('the application route tree', () => {
  const screens = collectScreens(router.routeTree as unknown as RouteNode);
  const paths = new Set(screens.map((screen) => screen.path));

  it('offers only screens that exist, each with its catalog texts', () => {
    const entries = [...navItems(screens, { ...owner, isAdmin: true }, 'tabs'), ...paletteItems(screens)];
    expect(entries.length).toBeGreaterThan(0);
    for (const item of entries) expect(paths.has(item.path.replace(/\/$/, '') || '/')).toBe(true);
    for (const item of paletteItems(screens)) {
      expect(label(item), item.key).toBeTruthy();
      expect(keywords(item).length, item.key).toBeGreaterThan(0);
    }
    for (const item of navItems(screens, { ...owner, isAdmin: true }, 'tabs'))
      expect((navigation.tabs as Record<string, string>)[item.key], item.key).toBeTruthy();
    for (const key of Object.values(routeTitles(screens)))
      expect((navigation.routes as Record<string, string>)[key], key).toBeTruthy();
  });

  it('shows no entry for a screen that is not built', () => {
    const student = navItems(
      screens,
      { isAcademyManager: false, isAcademyOwner: false, isAdmin: false },
      'tabs',
    );
    expect(student.map((item) => item.key)).toEqual(['index', 'profil']);
    expect(paletteItems(screens).some((item) => item.key === 'editProfile')).toBe(paths.has('/edit-profile'));
  });
});

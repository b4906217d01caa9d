import { describe, expect, it } from 'vitest';
import en from '@/i18n/locales/en/commandPalette.json';
import { matchingItems, type PaletteRoles } from '@/components/navigation/commandPaletteItems';

const student: PaletteRoles = { isAcademyManager: false, isAdmin: false, isAcademyOwner: false };
const professor: PaletteRoles = { isAcademyManager: true, isAdmin: false, isAcademyOwner: false };
const owner: PaletteRoles = { isAcademyManager: true, isAdmin: false, isAcademyOwner: true };
const admin: PaletteRoles = { isAcademyManager: false, isAdmin: true, isAcademyOwner: false };

const label = (item: { key: string }) => (en.items as Record<string, string>)[item.key];
const keys = (query: string, roles: PaletteRoles) =>
  matchingItems(query, roles, label).map((item) => item.key);

describe('command palette rows', () => {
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
  ])('"%s" for %o', (query, roles, expected) => {
    expect(keys(query, roles)).toEqual(expected);
  });

  it('lists every allowed row for a blank query', () => {
    expect(keys('  ', student)).toEqual([
      'agenda',
      'academy',
      'discover',
      'ranking',
      'profile',
      'editProfile',
    ]);
  });
});

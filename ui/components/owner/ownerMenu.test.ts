import { describe, expect, it } from 'vitest';
import { actionRows, ownerMenuGroups } from '@/components/owner/ownerMenu';
import type { OwnerMenuEntry, Roles, Screen } from '@/components/navigation/screens';

const screen = (path: string, ownerMenu?: OwnerMenuEntry): Screen => ({
  id: path,
  path,
  isTab: false,
  modal: false,
  ownerMenu,
});
const entry = (
  section: OwnerMenuEntry['section'],
  key: string,
  order: number,
  audience: OwnerMenuEntry['audience'],
) => ({
  section,
  key,
  icon: 'x',
  order,
  audience,
});

const owner: Roles = { isAcademyManager: true, isAcademyOwner: true, isAdmin: false };
const professor: Roles = { isAcademyManager: true, isAcademyOwner: false, isAdmin: false };

const screens = [
  screen('/owner/inactive-users', entry('management', 'inactiveUsers', 20, 'academyOwners')),
  screen('/owner/users', entry('management', 'users', 10, 'academyOwners')),
  screen('/owner/statistics', entry('analytics', 'statistics', 10, 'academyManagers')),
  screen('/profil'),
];

describe('the owner menu', () => {
  it('groups existing screens by section in order, for who may open them', () => {
    expect(
      ownerMenuGroups(screens, owner).map((group) => [group.section, group.items.map((item) => item.key)]),
    ).toEqual([
      ['management', ['users', 'inactiveUsers']],
      ['analytics', ['statistics']],
    ]);
    expect(ownerMenuGroups(screens, professor).map((group) => group.section)).toEqual(['analytics']);
  });

  it.each([
    [3, true, 1],
    [0, true, 0],
    [3, false, 0],
  ])('pending %i for an owner=%s gives %i action rows', (pendingCount, isOwner, rows) => {
    const summary = { users: { pendingCount, newThisMonth: 0, inactiveCount: 0 } };
    expect(actionRows(summary, screens, isOwner)).toHaveLength(rows);
  });

  it('offers no action whose screen does not exist', () => {
    const summary = { users: { pendingCount: 2, newThisMonth: 0, inactiveCount: 0 } };
    expect(actionRows(summary, [screen('/profil')], true)).toEqual([]);
  });
});

import { describe, expect, it } from 'vitest';
import type { ProfileUser } from '@/stores/profileNormalisation';
import {
  isAcademyManager,
  isAcademyOwner,
  isAdmin,
  isManager,
  isProfessor,
  isUserPendingOrBlocked,
  userAcademyStatus,
  type RoleView,
} from '@/stores/profileRoles';

const ME = 1;

function view(user: Partial<ProfileUser> | null, activeAcademyId: number | null = 10): RoleView {
  return { user: user ? { id: ME, user_roles: [], ...user } : null, activeAcademyId };
}

const owner = { academy_id: 10, role: 'Owner', status: 'validated' };
const professor = { academy_id: 10, role: 'PROFESSOR', status: 'validated' };
const student = { academy_id: 10, role: 'student', status: 'validated' };
const blocked = { academy_id: 10, role: 'student', status: 'blocked' };
const pending = { academy_id: 10, role: 'student', status: 'pending_for_approval' };
const ownedAcademy = { id: 10, owner_id: ME, draft: false };
const ownedDraft = { id: 10, owner_id: ME, draft: true };

describe('role predicates of the current academy', () => {
  it.each([
    // name, view, admin, professor, owner, manager, academyManager
    ['no user', view(null), false, false, false, false, false],
    ['administrator without membership', view({ is_admin: true }), true, false, false, true, false],
    ['student', view({ user_roles: [student] }), false, false, false, false, false],
    ['professor (case ignored)', view({ user_roles: [professor] }), false, true, false, true, true],
    ['owner entry', view({ user_roles: [owner] }), false, false, true, true, true],
    [
      'owner entry on own draft',
      view({ user_roles: [owner], academy: ownedDraft }),
      false,
      false,
      false,
      true,
      false,
    ],
    ['main owner without entry', view({ academy: ownedAcademy }), false, false, true, false, true],
    ['main owner of a draft, no entry', view({ academy: ownedDraft }), false, false, false, false, false],
    [
      'owner elsewhere, student here',
      view({ user_roles: [{ ...owner, academy_id: 11 }, student] }),
      false,
      false,
      false,
      false,
      false,
    ],
    [
      'owner entry but no current academy',
      view({ user_roles: [owner] }, null),
      false,
      false,
      false,
      false,
      false,
    ],
  ])('%s', (_name, roleView, admin, professorRole, academyOwner, manager, academyManager) => {
    expect(isAdmin(roleView)).toBe(admin);
    expect(isProfessor(roleView)).toBe(professorRole);
    expect(isAcademyOwner(roleView)).toBe(academyOwner);
    expect(isManager(roleView)).toBe(manager);
    expect(isAcademyManager(roleView)).toBe(academyManager);
  });
});

describe('membership status in the current academy', () => {
  it.each([
    ['no user', view(null), null, false],
    ['no current academy', view({ user_roles: [student] }, null), null, false],
    ['validated student', view({ user_roles: [student] }), 'validated', false],
    ['blocked student', view({ user_roles: [blocked] }), 'blocked', true],
    ['pending student', view({ user_roles: [pending] }), 'pending_for_approval', true],
    ['no entry at all', view({ user_roles: [] }), 'pending_for_approval', false],
    [
      'main owner with a blocked entry',
      view({ user_roles: [blocked], academy: ownedAcademy }),
      'validated',
      false,
    ],
  ])('%s', (_name, roleView, status, pendingOrBlocked) => {
    expect(userAcademyStatus(roleView)).toBe(status);
    expect(isUserPendingOrBlocked(roleView)).toBe(pendingOrBlocked);
  });
});

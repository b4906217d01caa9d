import { describe, expect, it } from 'vitest';
import { profileActions } from '@/components/members/profileActions';
import type { User } from '@/services/authApi';

const A = 7;
const member = (role: string, status: string, extra: Partial<User> = {}): User => ({
  id: 3,
  email: 'm@example.com',
  firstName: 'Mia',
  lastName: 'Sato',
  user_roles: [{ academy_id: A, role, status }],
  ...extra,
});

describe('profileActions', () => {
  it.each([
    ['student', member('student', 'validated'), { exclude: true, promote: true, demote: false }],
    [
      'professor, any case',
      member('Professor', 'validated'),
      { exclude: true, promote: false, demote: true },
    ],
    ['blocked student', member('student', 'blocked'), { exclude: true, promote: true, demote: false }],
    ['managed member', member('student', 'owner_managed'), { exclude: true, promote: false, demote: false }],
    ['co-owner', member('owner', 'validated'), { exclude: false, promote: false, demote: false }],
    [
      'administrator',
      member('student', 'validated', { is_admin: true }),
      { exclude: false, promote: false, demote: false },
    ],
    [
      'member of another academy',
      member('student', 'validated', {
        user_roles: [{ academy_id: 99, role: 'student', status: 'validated' }],
      }),
      { exclude: false, promote: false, demote: false },
    ],
  ])('an owner looking at a %s', (_, user, expected) => {
    expect(profileActions(user, A, true)).toEqual(expected);
  });

  it('offers nothing to a viewer who is not an owner, or without a current academy', () => {
    const none = { exclude: false, promote: false, demote: false };
    expect(profileActions(member('student', 'validated'), A, false)).toEqual(none);
    expect(profileActions(member('student', 'validated'), null, true)).toEqual(none);
  });
});

import { beforeEach, describe, expect, it } from 'vitest';
import { keepCurrentAcademyInStep, type UserAcademy } from '@/hooks/academies/useUserAcademies';
import type { Academy } from '@/services/academiesApi';
import type { User } from '@/services/authApi';
import { useProfileStore } from '@/stores/profileStore';

const academy = (id: number, fields: Partial<Academy> = {}): Academy => ({
  id,
  name: `Academy ${id}`,
  join_code: `C${id}`,
  draft: false,
  ...fields,
});
const result = (id: number, fields: Partial<Academy> = {}): UserAcademy => ({
  academy: academy(id, fields),
  role: 'student',
});
const user = (academyIds: number[]) =>
  ({
    id: 1,
    email: 'a@b.c',
    firstName: 'A',
    lastName: 'B',
    user_roles: academyIds.map((academy_id) => ({ academy_id, role: 'student', status: 'validated' })),
  }) as User;

const store = () => useProfileStore.getState();

beforeEach(() => store().clearProfile());

describe('keeping the current academy in step with the fetched academies', () => {
  it('fills the user academy of the current one', () => {
    store().setUser(user([7, 3]));
    keepCurrentAcademyInStep([result(3), result(7, { name: 'Seven' })]);
    expect(store().activeAcademyId).toBe(7);
    expect(store().user?.academy?.name).toBe('Seven');
  });

  it('sets the current record again when its invitation code or draft flag changed', () => {
    store().setUser(user([7]));
    keepCurrentAcademyInStep([result(7)]);
    keepCurrentAcademyInStep([result(7, { join_code: 'NEW' })]);
    expect(store().user?.academy?.join_code).toBe('NEW');
  });

  it('does nothing for an empty result', () => {
    store().setUser(user([7]));
    const before = store().user;
    keepCurrentAcademyInStep([]);
    expect(store().user).toBe(before);
  });
});

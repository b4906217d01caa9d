import { beforeEach, describe, expect, it } from 'vitest';
import type { Academy } from '@/services/academiesApi';
import type { User, UserRoleEntry } from '@/services/authApi';
import { academiesEqual } from '@/stores/profileNormalisation';
import { setAcademyRecordSource, useProfileStore } from '@/stores/profileStore';

function role(academy_id: number, role = 'student', status = 'validated'): UserRoleEntry {
  return { academy_id, role, status };
}

function makeUser(fields: Partial<User> = {}): User {
  return { id: 1, email: 'a@b.c', firstName: 'Ana', lastName: 'Silva', user_roles: [], ...fields } as User;
}

function academy(id: number, fields: Partial<Academy> = {}): Academy {
  return { id, name: `Academy ${id}`, draft: false, owner_id: 99, join_code: `CODE${id}`, ...fields };
}

const store = () => useProfileStore.getState();

beforeEach(() => {
  setAcademyRecordSource(() => undefined);
  store().clearProfile();
  localStorage.clear();
});

describe('setUser chooses the current academy', () => {
  it('takes the first membership in list order when none is stored', () => {
    store().setUser(makeUser({ user_roles: [role(7), role(3)] }));
    expect(store().activeAcademyId).toBe(7);
    expect(store().user?.academy_id).toBe(7);
  });

  it('keeps the current academy while the user still belongs to it', () => {
    store().setUser(makeUser({ user_roles: [role(7), role(3)] }));
    store().setActiveAcademy(3);
    store().setUser(makeUser({ user_roles: [role(7), role(3)] }));
    expect(store().activeAcademyId).toBe(3);
  });

  it('replaces a current academy the user has left by his first one', () => {
    store().setUser(makeUser({ user_roles: [role(7), role(3)] }));
    store().setActiveAcademy(3);
    store().setUser(makeUser({ user_roles: [role(5), role(7)] }));
    expect(store().activeAcademyId).toBe(5);
  });

  it('keeps a draft academy as the user academy without making it current', () => {
    const draft = academy(12, { draft: true, owner_id: 1 });
    store().setUser(makeUser({ academy: draft as User['academy'] }));
    expect(store().activeAcademyId).toBeNull();
    expect(store().user?.academy_id).toBe(12);
    expect(store().user?.academy?.id).toBe(12);
    expect(store().user?.academy?.draft).toBe(true);
  });

  it('clears a non-draft academy the user has no membership for', () => {
    store().setUser(makeUser({ academy: academy(4) as User['academy'], academy_id: 4 }));
    expect(store().activeAcademyId).toBeNull();
    expect(store().user?.academy ?? null).toBeNull();
    expect(store().user?.academy_id ?? null).toBeNull();
  });

  it('ignores memberships whose academy id is not a number and lists each academy once', () => {
    const roles = [{ academy_id: '8' }, role(6), role(6, 'owner')] as unknown as UserRoleEntry[];
    store().setUser(makeUser({ user_roles: roles }));
    expect(store().activeAcademyId).toBe(6);
  });

  it('forgets everything for no user', () => {
    store().setUser(makeUser({ user_roles: [role(7)], academy: academy(7) as User['academy'] }));
    store().setUser(null);
    expect(store()).toMatchObject({ user: null, activeAcademyId: null });
  });

  it('fills the user academy from the fetched records', () => {
    setAcademyRecordSource((id) => (id === 3 ? academy(3, { name: 'Fetched' }) : undefined));
    store().setUser(makeUser({ user_roles: [role(3)] }));
    expect(store().user?.academy?.name).toBe('Fetched');
  });

  it('keeps the record of a current academy that is not his own across a fresh user', () => {
    store().setUser(makeUser({ user_roles: [role(7), role(3)], academy: academy(7) as User['academy'] }));
    store().setActiveAcademy(3, academy(3, { name: 'Gracie' }));
    store().setUser(makeUser({ user_roles: [role(7), role(3)], academy: academy(7) as User['academy'] }));
    expect(store().user?.academy?.name).toBe('Gracie');
  });
});

describe('updateUser', () => {
  it('does nothing without a stored user', () => {
    store().updateUser({ firstName: 'X' });
    expect(store().user).toBeNull();
  });

  it('merges fields and moves to the academy it names', () => {
    store().setUser(makeUser({ user_roles: [role(7), role(3)] }));
    store().updateUser({ firstName: 'Bea', academy_id: 3 });
    expect(store().user?.firstName).toBe('Bea');
    expect(store().activeAcademyId).toBe(3);
  });
});

describe('setActiveAcademy', () => {
  it('makes a member academy current with the given record, else the fetched one', () => {
    store().setUser(makeUser({ user_roles: [role(7), role(3)] }));
    store().setActiveAcademy(3, academy(3, { name: 'Gracie' }));
    expect(store().activeAcademyId).toBe(3);
    expect(store().user?.academy?.name).toBe('Gracie');
    setAcademyRecordSource((id) => (id === 7 ? academy(7, { name: 'Seven' }) : undefined));
    store().setActiveAcademy(7);
    expect(store().user?.academy?.name).toBe('Seven');
  });

  it('refuses an academy the user has no membership for', () => {
    store().setUser(makeUser({ user_roles: [role(7)] }));
    store().setActiveAcademy(42, academy(42));
    expect(store().activeAcademyId).toBe(7);
  });

  it('changes nothing when the same academy with an equal record is chosen again', () => {
    store().setUser(makeUser({ user_roles: [role(7)] }));
    store().setActiveAcademy(7, academy(7));
    const before = store().user;
    store().setActiveAcademy(7, academy(7, { updatedAt: 'later' }));
    expect(store().user).toBe(before);
  });

  it('without a user only remembers the academy', () => {
    store().setActiveAcademy(5, academy(5));
    expect(store().activeAcademyId).toBe(5);
    expect(store().user).toBeNull();
  });
});

describe('mergeAcademy', () => {
  it('ignores a record without id', () => {
    store().setUser(makeUser({ user_roles: [role(7)] }));
    const before = store().user;
    store().mergeAcademy({ name: 'No id' });
    expect(store().user).toBe(before);
  });

  it('lays the record over the current academy held on the user', () => {
    store().setUser(makeUser({ user_roles: [role(7)] }));
    store().setActiveAcademy(7, academy(7, { name: 'Old', phone: '01' }));
    store().mergeAcademy({ id: 7, name: 'New' });
    expect(store().user?.academy).toMatchObject({ name: 'New', phone: '01' });
  });

  it('leaves the state untouched for another academy or an unchanged record', () => {
    store().setUser(makeUser({ user_roles: [role(7), role(3)] }));
    store().setActiveAcademy(7, academy(7));
    const before = useProfileStore.getState().user;
    store().mergeAcademy(academy(3, { name: 'Other' }));
    store().mergeAcademy(academy(7, { updatedAt: 'ignored' }));
    expect(useProfileStore.getState().user).toBe(before);
  });
});

describe('academy record equality', () => {
  it.each([
    { a: undefined, b: undefined, equal: true },
    { a: academy(1), b: undefined, equal: false },
    { a: academy(1), b: academy(1, { createdAt: 'x', sports: [] }), equal: true },
    { a: academy(1), b: academy(1, { join_code: 'OTHER' }), equal: false },
    { a: academy(1), b: academy(1, { draft: true }), equal: false },
    { a: academy(1, { phone: null }), b: academy(1), equal: true },
  ])('$a.id vs $b.id → $equal', ({ a, b, equal }) => {
    expect(academiesEqual(a, b)).toBe(equal);
  });
});

describe('persistence', () => {
  it('stores the user, academy and variants under one key, without the chooser flag', async () => {
    store().setUser(makeUser({ user_roles: [role(7)] }));
    store().setAcademyThemeVariant(7, 'green');
    store().openAcademySwitcher();
    await new Promise((resolve) => setTimeout(resolve, 0));
    const stored = JSON.parse(localStorage.getItem('dojova-profile-storage') ?? 'null');
    expect(stored.version).toBe(0);
    expect(Object.keys(stored.state).sort()).toEqual(['academyThemeVariants', 'activeAcademyId', 'user']);
    expect(stored.state.activeAcademyId).toBe(7);
    expect(stored.state.academyThemeVariants).toEqual({ 7: 'green' });
  });
});

import type { AcademyRecord, ProfileRoleEntry, ProfileUser } from '@/stores/profileNormalisation';
import { useProfileStore, type ProfileState } from '@/stores/profileStore';

/**
 * Role questions, always asked of the current academy: a user may own one academy and be a
 * student in another. Each predicate is a pure function of the profile (tested on its own) with
 * a hook of the same meaning for the screens.
 */
export interface RoleView {
  user: ProfileUser | null;
  activeAcademyId: number | null;
}

export type UserAcademyStatus = 'validated' | 'blocked' | 'pending_for_approval' | 'owner_managed';

function entryFor({ user, activeAcademyId }: RoleView): ProfileRoleEntry | undefined {
  if (!user || activeAcademyId === null) return undefined;
  return (user.user_roles ?? []).find((entry) => entry.academy_id === activeAcademyId);
}

function hasRole(entry: ProfileRoleEntry | undefined, ...roles: string[]): boolean {
  return !!entry && roles.includes(String(entry.role ?? '').toLowerCase());
}

/** The user's own academy, when it is the current one. */
function currentOwnAcademy({ user, activeAcademyId }: RoleView): AcademyRecord | null {
  const academy = user?.academy ?? null;
  return academy && activeAcademyId !== null && academy.id === activeAcademyId ? academy : null;
}

export function isAdmin({ user }: RoleView): boolean {
  return user?.is_admin === true;
}

export function isProfessor(view: RoleView): boolean {
  return hasRole(entryFor(view), 'professor');
}

export function isAcademyOwner(view: RoleView): boolean {
  if (!view.user || view.activeAcademyId === null) return false;
  const own = currentOwnAcademy(view);
  if (hasRole(entryFor(view), 'owner')) return !own?.draft;
  return !!own && !own.draft && own.owner_id === view.user.id;
}

export function isManager(view: RoleView): boolean {
  return isAdmin(view) || hasRole(entryFor(view), 'owner', 'professor');
}

export function isAcademyManager(view: RoleView): boolean {
  if (!view.user || view.activeAcademyId === null) return false;
  const own = currentOwnAcademy(view);
  if (own?.draft) return false;
  return hasRole(entryFor(view), 'owner', 'professor') || (!!own && own.owner_id === view.user.id);
}

function isMainOwner({ user }: RoleView): boolean {
  return !!user && user.academy?.owner_id === user.id;
}

export function userAcademyStatus(view: RoleView): UserAcademyStatus | null {
  if (!view.user || view.activeAcademyId === null) return null;
  if (isMainOwner(view)) return 'validated';
  return (entryFor(view)?.status as UserAcademyStatus | undefined) ?? 'pending_for_approval';
}

export function isUserPendingOrBlocked(view: RoleView): boolean {
  if (!view.user || view.activeAcademyId === null || isMainOwner(view)) return false;
  const status = entryFor(view)?.status;
  return status === 'pending_for_approval' || status === 'blocked';
}

/** The user's role in the current academy, lower-cased, or none. */
export function currentRole(view: RoleView): string | null {
  const role = entryFor(view)?.role;
  return role ? role.toLowerCase() : null;
}

const roleView = (state: ProfileState): RoleView => ({
  user: state.user as ProfileUser | null,
  activeAcademyId: state.activeAcademyId,
});

export const useIsAdmin = () => useProfileStore((state) => isAdmin(roleView(state)));
export const useIsProfessor = () => useProfileStore((state) => isProfessor(roleView(state)));
export const useIsAcademyOwner = () => useProfileStore((state) => isAcademyOwner(roleView(state)));
export const useIsManager = () => useProfileStore((state) => isManager(roleView(state)));
export const useIsAcademyManager = () => useProfileStore((state) => isAcademyManager(roleView(state)));
export const useUserAcademyStatus = () => useProfileStore((state) => userAcademyStatus(roleView(state)));
export const useIsUserPendingOrBlocked = () =>
  useProfileStore((state) => isUserPendingOrBlocked(roleView(state)));
export const useCurrentRole = () => useProfileStore((state) => currentRole(roleView(state)));

import type { User } from '@/services/authApi';

export interface ProfileActions {
  exclude: boolean;
  promote: boolean;
  demote: boolean;
}

const NONE: ProfileActions = { exclude: false, promote: false, demote: false };

/**
 * What an owner may do to a member from his profile: owners and platform administrators are never
 * excluded from here, and a managed member has no role to change.
 */
export function profileActions(user: User, academyId: number | null, viewerIsOwner: boolean): ProfileActions {
  if (!viewerIsOwner || academyId === null || user.is_admin) return NONE;
  const entry = user.user_roles?.find((role) => role.academy_id === academyId);
  if (!entry) return NONE;
  const role = entry.role.toLowerCase();
  if (role === 'owner') return NONE;
  const changesRole = entry.status !== 'owner_managed';
  return {
    exclude: true,
    promote: changesRole && role === 'student',
    demote: changesRole && role === 'professor',
  };
}

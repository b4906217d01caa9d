import { useProfileStore } from '@/stores/profileStore';
import { useIsAcademyManager, useIsAcademyOwner, useIsAdmin } from '@/stores/profileRoles';

/*
 * Who sees what of a member's record, as the service decides it: his licences and the editing
 * of his record are his own and his academy's owners'; his condition, health data, is also
 * shown to the professors who train him, and to nobody else.
 */

function useIsSelf(userId: number | null | undefined): boolean {
  const ownId = useProfileStore((state) => state.user?.id ?? null);
  return userId != null && ownId === userId;
}

export function useCanEditSportRecords(userId: number | null | undefined): boolean {
  const self = useIsSelf(userId);
  const admin = useIsAdmin();
  const owner = useIsAcademyOwner();
  return userId != null && (self || admin || owner);
}

export const useCanViewUserFederationLicenses = useCanEditSportRecords;

export function useCanViewUserCondition(userId: number | null | undefined): boolean {
  const self = useIsSelf(userId);
  const admin = useIsAdmin();
  const team = useIsAcademyManager();
  return userId != null && (self || admin || team);
}

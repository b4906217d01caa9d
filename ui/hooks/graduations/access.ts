import { useIsAcademyManager } from '@/stores/profileRoles';
import { useProfileStore } from '@/stores/profileStore';

/**
 * The member keeps his own belt history; the owners and professors of the current academy keep
 * their members'. The service has the last word: a refusal comes back as its message.
 */
export function useCanManageUserGraduations(userId: number | null | undefined): boolean {
  const ownId = useProfileStore((state) => state.user?.id ?? null);
  const manager = useIsAcademyManager();
  return userId != null && (ownId === userId || manager);
}

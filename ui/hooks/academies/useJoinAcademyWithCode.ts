import { useMutation, useQueryClient, type QueryClient } from '@tanstack/react-query';
import { academyKeys } from '@/hooks/academies/keys';
import { academyQueries } from '@/hooks/academies/queries';
import { latestMembership } from '@/hooks/academies/latestMembership';
import { refreshToken } from '@/hooks/auth/session';
import { academiesApi, type Academy } from '@/services/academiesApi';
import { useProfileStore } from '@/stores/profileStore';

/**
 * After a join the new membership exists only on the service: renew the tokens, read the user
 * again and make the academy joined last the current one. The user's own record goes along
 * when it is that academy; otherwise the academy is read so the screens can name it.
 */
export async function adoptJoinedAcademy(queryClient: QueryClient): Promise<void> {
  await refreshToken();
  const { user } = useProfileStore.getState();
  const joined = latestMembership(user?.user_roles);
  if (!user || !joined) return;
  const academyId = joined.academy_id;
  let record: Academy | undefined =
    user.academy?.id === academyId
      ? (user.academy as Academy)
      : queryClient.getQueryData<Academy>(academyKeys.detail(academyId));
  if (!record?.name) {
    record = await queryClient.fetchQuery(academyQueries.detail(academyId)).catch(() => record);
  }
  useProfileStore.getState().setActiveAcademy(academyId, record ?? null);
}

/**
 * What follows a successful join. A failed refresh does not undo the join: the user is read
 * again through his query the next time it is needed.
 */
export async function afterJoin(queryClient: QueryClient): Promise<void> {
  try {
    await adoptJoinedAcademy(queryClient);
  } catch (error) {
    console.warn('[Academy] Refreshing the session after joining failed', error);
  }
  // Not awaited: the screen tells the user at once while the lists fetch again behind it.
  void queryClient.invalidateQueries({ queryKey: academyKeys.all() });
  void queryClient.invalidateQueries({ queryKey: academyKeys.ofUser() });
}

export function useJoinAcademyWithCode() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (code: string) => academiesApi.joinAcademyWithCode(code),
    onSuccess: () => afterJoin(queryClient),
  });
}

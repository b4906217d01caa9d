import { useMutation, useQueryClient } from '@tanstack/react-query';
import { memberKeys } from '@/hooks/members/keys';
import { usersApi } from '@/services/usersApi';
import { useProfileStore } from '@/stores/profileStore';

export const ACADEMY_ID_REQUIRED = 'Academy ID is required';

/**
 * Validate, block and exclude act on the current academy. Without one the action fails before
 * any request: acting on whichever academy happened to be around would be worse than failing.
 */
function useCurrentAcademyMemberMutation<T>(act: (academyId: number, userId: number) => Promise<T>) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async (userId: number) => {
      const academyId = useProfileStore.getState().activeAcademyId;
      if (academyId === null) throw new Error(ACADEMY_ID_REQUIRED);
      await act(academyId, userId);
      return academyId;
    },
    // The profile reads the single record: a changed role or membership must show there too.
    onSuccess: (academyId, userId) =>
      Promise.all([
        queryClient.invalidateQueries({ queryKey: memberKeys.academy(academyId) }),
        queryClient.invalidateQueries({ queryKey: memberKeys.user(userId) }),
      ]),
  });
}

/** Pending or blocked → validated. */
export const useValidateUser = () => useCurrentAcademyMemberMutation(usersApi.validateUser);

export const useBlockUser = () => useCurrentAcademyMemberMutation(usersApi.blockUser);

/** Removes the membership; the account stays. */
export const useExcludeUser = () => useCurrentAcademyMemberMutation(usersApi.excludeUser);

export const usePromoteToProfessor = () => useCurrentAcademyMemberMutation(usersApi.promoteUserToProfessor);

export const useDemoteToStudent = () => useCurrentAcademyMemberMutation(usersApi.demoteUserToStudent);

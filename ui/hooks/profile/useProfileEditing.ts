import { useMutation, useQueryClient } from '@tanstack/react-query';
import { refreshUserProfile } from '@/hooks/auth/session';
import { memberKeys } from '@/hooks/members/keys';
import { authApi } from '@/services/authApi';
import { usersApi, type ProfileFields } from '@/services/usersApi';

/** Saves the signed-in user's fields; a failed refresh afterwards does not undo the save. */
export function useUpdateProfile() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async (fields: ProfileFields) => {
      const me = await authApi.getMe();
      return usersApi.updateUser(me.id, fields);
    },
    onSuccess: async () => {
      await refreshUserProfile().catch((error: unknown) =>
        console.warn('⚠️ Failed to refresh user profile after update:', error),
      );
      await queryClient.invalidateQueries({ queryKey: memberKeys.users() });
    },
  });
}

export function useRequestEmailUpdate() {
  return useMutation({
    mutationFn: ({ userId, newEmail }: { userId: number; newEmail: string }) =>
      usersApi.requestEmailUpdate(userId, newEmail),
  });
}

export function useConfirmEmailUpdate() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: ({ userId, code }: { userId: number; code: string }) =>
      usersApi.confirmEmailUpdate(userId, code),
    onSuccess: async () => {
      await Promise.all([
        queryClient.invalidateQueries({ queryKey: memberKeys.users() }),
        queryClient.invalidateQueries({ queryKey: memberKeys.all() }),
      ]);
    },
  });
}

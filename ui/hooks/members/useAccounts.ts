import { useMutation, useQueryClient } from '@tanstack/react-query';
import { memberKeys } from '@/hooks/members/keys';
import { usersApi, type NewAccountForm, type ProfileFields } from '@/services/usersApi';

/** A login account made by the platform administration, possibly placed in an academy. */
export function useCreateAccount() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (form: NewAccountForm) => usersApi.createUser(form),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: memberKeys.all() }),
  });
}

/** Another user's profile, as an administrator edits it. */
export function useUpdateAccount() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: ({ userId, fields }: { userId: number; fields: ProfileFields }) =>
      usersApi.updateUser(userId, fields),
    onSuccess: (_user, { userId }) =>
      Promise.all([
        queryClient.invalidateQueries({ queryKey: memberKeys.all() }),
        queryClient.invalidateQueries({ queryKey: memberKeys.user(userId) }),
      ]),
  });
}

import { useMutation, useQueryClient } from '@tanstack/react-query';
import { memberKeys } from '@/hooks/members/keys';
import { authApi } from '@/services/authApi';
import { deleteAccount } from './session';

export function useResetPassword() {
  return useMutation({ mutationFn: (email: string) => authApi.resetPassword(email) });
}

export function useResetPasswordWithToken() {
  return useMutation({
    mutationFn: ({ email, token, password }: { email: string; token: string; password: string }) =>
      authApi.resetPasswordWithToken(email, token, password),
  });
}

export function useVerifyEmailByToken() {
  return useMutation({
    mutationFn: ({ id, token }: { id: string; token: string }) => authApi.verifyEmailByToken(id, token),
  });
}

export function useCompleteTransferManagedAccount() {
  return useMutation({
    mutationFn: ({ id, token, password }: { id: string; token: string; password: string }) =>
      authApi.completeTransferManagedAccount(id, token, password),
  });
}

export function useSendVerificationEmail() {
  return useMutation({ mutationFn: (email: string) => authApi.sendVerificationEmail(email) });
}

export function useConfirmEmailUpdateByLink() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: ({ id, token }: { id: string; token: string }) => authApi.confirmEmailUpdateByLink(id, token),
    onSuccess: async () => {
      await queryClient.invalidateQueries({ queryKey: memberKeys.all() });
    },
  });
}

export function useDeleteAccount() {
  return useMutation({ mutationFn: deleteAccount });
}

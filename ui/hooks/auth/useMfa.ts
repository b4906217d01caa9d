import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { mfaApi } from '@/services/mfaApi';

import { mfaKeys } from '@/hooks/auth/keys';

export function useMfaStatus() {
  return useQuery({ queryKey: mfaKeys.status(), queryFn: mfaApi.getStatus, staleTime: 300_000 });
}

export function useMfaSetup() {
  return useMutation({ mutationFn: mfaApi.setup });
}

export function useVerifyMfaSetup() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (code: string) => mfaApi.verifySetup(code),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: mfaKeys.status() }),
  });
}

export function useDisableMfa() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (code: string) => mfaApi.disable(code),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: mfaKeys.status() }),
  });
}

export function useVerifyMfaLogin() {
  return useMutation({
    mutationFn: (challenge: { challenge_token: string; mfa_code: string }) =>
      mfaApi.verifyLoginMfa(challenge),
  });
}

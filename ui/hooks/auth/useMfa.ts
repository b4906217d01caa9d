import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { mfaApi } from '@/services/mfaApi';

export const MFA_STATUS_QUERY_KEY = 'mfa-status';

export function useMfaStatus() {
  return useQuery({ queryKey: [MFA_STATUS_QUERY_KEY], queryFn: mfaApi.getStatus, staleTime: 300_000 });
}

export function useMfaSetup() {
  return useMutation({ mutationFn: mfaApi.setup });
}

export function useVerifyMfaSetup() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (code: string) => mfaApi.verifySetup(code),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: [MFA_STATUS_QUERY_KEY] }),
  });
}

export function useDisableMfa() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (code: string) => mfaApi.disable(code),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: [MFA_STATUS_QUERY_KEY] }),
  });
}

export function useVerifyMfaLogin() {
  return useMutation({
    mutationFn: (challenge: { challenge_token: string; mfa_code: string }) =>
      mfaApi.verifyLoginMfa(challenge),
  });
}

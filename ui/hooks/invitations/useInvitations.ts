import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { invitationKeys } from '@/hooks/invitations/keys';
import { invitationsApi, type InvitationRole } from '@/services/invitationsApi';

export function useInvitations(academyId: number | null | undefined, status?: string) {
  return useQuery({
    queryKey: invitationKeys.list(academyId, status),
    queryFn: () => invitationsApi.getInvitations(academyId!, status),
    enabled: academyId !== null && academyId !== undefined,
  });
}

/** Sends an e-mail invitation to join the academy as a professor or a student. */
export function useCreateInvitation(academyId: number) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (invitation: { email: string; role: InvitationRole }) =>
      invitationsApi.createInvitation(academyId, invitation),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: invitationKeys.academy(academyId) }),
  });
}

export function useDeleteInvitation(academyId: number) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (invitationId: number) => invitationsApi.deleteInvitation(academyId, invitationId),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: invitationKeys.academy(academyId) }),
  });
}

import { useMutation, useQueryClient } from '@tanstack/react-query';
import { academyKeys } from '@/hooks/academies/keys';
import { memberKeys } from '@/hooks/members/keys';
import { usersApi } from '@/services/usersApi';

export interface MemberRef {
  academyId: number;
  userId: number;
}

function useRoleMutation(act: (academyId: number, userId: number) => Promise<unknown>) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: ({ academyId, userId }: MemberRef) => act(academyId, userId),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: memberKeys.all() }),
  });
}

export const usePromoteToProfessor = () => useRoleMutation(usersApi.promoteUserToProfessor);
export const useDemoteToStudent = () => useRoleMutation(usersApi.demoteUserToStudent);
/** Main owner only: makes a student or professor a co-owner. */
export const useAssignOwnerRole = () => useRoleMutation(usersApi.assignOwnerRole);
/** Main owner only: the co-owner becomes a student. */
export const useRemoveOwnerRole = () => useRoleMutation(usersApi.removeOwnerRole);

/** Hands the main ownership over; the previous main owner stays a co-owner. */
export function useSwitchMainOwner() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: ({ academyId, newOwnerId }: { academyId: number; newOwnerId: number }) =>
      usersApi.switchMainOwner(academyId, newOwnerId),
    onSuccess: () =>
      Promise.all([
        queryClient.invalidateQueries({ queryKey: memberKeys.all() }),
        queryClient.invalidateQueries({ queryKey: academyKeys.all() }),
      ]),
  });
}

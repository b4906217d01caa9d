import { useMutation, useQueryClient, type QueryClient } from '@tanstack/react-query';
import { OWNER_USERS_QUERY_KEY } from '@/hooks/members/useAcademyUsers';
import { usersApi } from '@/services/usersApi';

export interface MemberRef {
  academyId: number;
  userId: number;
}

function invalidateAll(queryClient: QueryClient, keys: string[]): Promise<unknown> {
  return Promise.all(keys.map((key) => queryClient.invalidateQueries({ queryKey: [key] })));
}

function useRoleMutation(act: (academyId: number, userId: number) => Promise<unknown>) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: ({ academyId, userId }: MemberRef) => act(academyId, userId),
    onSuccess: () => invalidateAll(queryClient, [OWNER_USERS_QUERY_KEY, 'users']),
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
    onSuccess: () => invalidateAll(queryClient, [OWNER_USERS_QUERY_KEY, 'users', 'user-profile', 'academy']),
  });
}

import { useQuery } from '@tanstack/react-query';
import { memberKeys } from '@/hooks/members/keys';
import { usersApi } from '@/services/usersApi';

/** One member's record, read fresh each time a profile opens. */
export function useMember(userId: number | null) {
  return useQuery({
    queryKey: memberKeys.user(userId ?? 0),
    queryFn: () => usersApi.getUserById(userId!),
    enabled: userId !== null && userId > 0,
    staleTime: 0,
  });
}

import { keepPreviousData, useQuery } from '@tanstack/react-query';
import { memberKeys } from '@/hooks/members/keys';
import { usersApi, type AcademyUsersFilters } from '@/services/usersApi';

/** One page of an academy's members; the previous page stays on screen while the next loads. */
export function useAcademyUsers(
  academyId: number | null | undefined,
  filters: AcademyUsersFilters = {},
  options: { enabled?: boolean } = {},
) {
  return useQuery({
    queryKey: memberKeys.list(academyId, filters),
    queryFn: () => usersApi.getAcademyUsers(academyId!, filters),
    enabled: academyId !== null && academyId !== undefined && options.enabled !== false,
    placeholderData: keepPreviousData,
  });
}

import { keepPreviousData, useInfiniteQuery } from '@tanstack/react-query';
import { INACTIVE_PAGE_SIZE, nextInactivePage } from '@/components/members/inactiveUsers';
import { memberKeys } from '@/hooks/members/keys';
import { dashboardApi } from '@/services/dashboardApi';
import { uniqueRows } from './uniqueRows';

/** Members who have not attended for `days`, page after page; the last period stays shown while another loads. */
export function useInactiveUsersInfinite(academyId: number | null | undefined, days: number) {
  const query = useInfiniteQuery({
    queryKey: memberKeys.inactive(academyId, days),
    queryFn: ({ pageParam }) =>
      dashboardApi.getInactiveUsers(academyId!, days, pageParam, INACTIVE_PAGE_SIZE),
    initialPageParam: 1,
    getNextPageParam: nextInactivePage,
    enabled: academyId !== null && academyId !== undefined,
    staleTime: 300_000,
    gcTime: 600_000,
    placeholderData: keepPreviousData,
  });
  const pages = query.data?.pages ?? [];
  return {
    ...query,
    entries: uniqueRows(
      pages.map((page) => page.data),
      (entry) => entry.user.id,
    ),
    total: pages[0]?.pagination.total ?? 0,
  };
}

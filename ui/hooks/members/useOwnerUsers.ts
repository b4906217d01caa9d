import { useInfiniteQuery } from '@tanstack/react-query';
import { memberKeys } from '@/hooks/members/keys';
import { usersApi, type AcademyUsersFilters } from '@/services/usersApi';
import { uniqueRows } from './uniqueRows';

/** A roster page: the wide layout reads the whole list at once (the service's largest page), a phone 20 at a time. */
export const rosterPageSize = (isDesktop: boolean) => (isDesktop ? 1000 : 20);

/** The roster of an academy, page after page; stale at once and refetched whenever shown. */
export function useOwnerUsers(
  academyId: number | null | undefined,
  filters: AcademyUsersFilters,
  pageSize: number,
  /** The members' roster caches apart from the owner's: the service answers each viewer his own. */
  roster: 'owner' | 'academy' = 'owner',
) {
  const query = useInfiniteQuery({
    queryKey:
      roster === 'owner'
        ? memberKeys.pages(academyId, filters, pageSize)
        : memberKeys.academyPages(academyId, filters, pageSize),
    queryFn: ({ pageParam }) =>
      usersApi.getAcademyUsers(academyId!, { ...filters, page: pageParam, limit: pageSize }),
    initialPageParam: 1,
    getNextPageParam: (last, pages) => {
      const totalPages = last.totalPages || Math.ceil(last.total / pageSize);
      return pages.length < totalPages ? pages.length + 1 : undefined;
    },
    enabled: academyId !== null && academyId !== undefined,
    staleTime: 0,
    refetchOnMount: 'always',
    refetchOnWindowFocus: 'always',
  });
  const pages = query.data?.pages ?? [];
  return {
    ...query,
    users: uniqueRows(
      pages.map((page) => page.data),
      (user) => user.id,
    ),
    total: pages[0]?.total ?? 0,
  };
}

import { useQuery } from '@tanstack/react-query';
import { useMemo } from 'react';
import { scheduleKeys } from '@/hooks/schedule/keys';
import { classesApi } from '@/services/classesApi';
import type { Class } from '@/services/classTypes';
import { fetchAllPages } from '@/utils/schedule/allPages';
import { groupByDate, selectEnrolledItems } from '@/utils/schedule/enrolledItems';

const ENROLLED_FRESH_MS = 60_000;
const NO_CLASSES: Class[] = [];

/**
 * The classes of the academy the signed-in user takes part in, from `loadPastDays` days ago on,
 * in date sections. Every page of the academy's classes is read: one page cut a long-standing
 * member's history short.
 */
export function useEnrolledItems(
  academyId: number | null | undefined,
  userId: number | null | undefined,
  loadPastDays: number,
) {
  const enabled = academyId !== null && academyId !== undefined && userId !== null && userId !== undefined;
  const query = useQuery({
    queryKey: scheduleKeys.enrolled(academyId),
    queryFn: async () =>
      (
        await fetchAllPages(({ page, perPage }) =>
          classesApi.getClassesByAcademy(academyId as number, { page, per_page: perPage }),
        )
      ).items,
    enabled,
    staleTime: ENROLLED_FRESH_MS,
  });
  const classes = query.data ?? NO_CLASSES;
  const result = useMemo(() => {
    if (!enabled) return { items: [], hasPastItems: false, sections: [] };
    const selected = selectEnrolledItems(classes, userId as number, loadPastDays);
    return { ...selected, sections: groupByDate(selected.items) };
  }, [classes, userId, loadPastDays, enabled]);
  return { ...result, isLoading: enabled && query.isPending, error: query.error, refetch: query.refetch };
}

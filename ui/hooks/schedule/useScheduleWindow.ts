import { useQuery } from '@tanstack/react-query';
import { useRecurrenceRules } from '@/hooks/classes/useClassQueries';
import { scheduleKeys } from '@/hooks/schedule/keys';
import { classesApi } from '@/services/classesApi';
import type { Class, RecurrenceRule } from '@/services/classTypes';
import { fetchAllPages } from '@/utils/schedule/allPages';
import type { ScheduleWindow } from '@/utils/schedule/windows';

const WINDOW_FRESH_MS = 60_000;
const WINDOW_KEPT_MS = 600_000;

const NO_CLASSES: Class[] = [];
const NO_RULES: RecurrenceRule[] = [];

/**
 * What a view reads from the service: the stored classes of its window, page after page, and the
 * academy's rules. The occurrences are computed from the rules by the view itself.
 */
export function useScheduleWindow(
  academyId: number | null | undefined,
  window: ScheduleWindow | null,
  perPage: number,
) {
  const enabled = academyId !== null && academyId !== undefined && window !== null;
  const classes = useQuery({
    queryKey: scheduleKeys.window(academyId, window?.from, window?.to, perPage),
    queryFn: async () => {
      const { items } = await fetchAllPages(
        ({ page }) =>
          classesApi.getClassesByAcademy(academyId as number, {
            start_date: window?.from,
            end_date: window?.to,
            page,
            per_page: perPage,
          }),
        perPage,
      );
      return items;
    },
    enabled,
    staleTime: WINDOW_FRESH_MS,
    gcTime: WINDOW_KEPT_MS,
    placeholderData: (previous) => previous,
  });
  const rules = useRecurrenceRules(academyId);
  return {
    classes: classes.data ?? NO_CLASSES,
    // A failed rule list still leaves the stored classes to show.
    rules: rules.data ?? NO_RULES,
    isLoading: enabled && (classes.isPending || rules.isPending),
    error: classes.error,
    refetch: () => Promise.all([classes.refetch(), rules.refetch()]),
  };
}

import { useMemo } from 'react';
import { useCompetitionsForCalendar } from '@/hooks/schedule/competitions';
import { useScheduleWindow } from '@/hooks/schedule/useScheduleWindow';
import { selectDayItems, selectMonthDays, selectWeekDays } from '@/utils/schedule/selection';
import { getScheduleWindow } from '@/utils/schedule/windows';
import { deviceTimeZone } from '@/utils/schedule/zoneTime';

type Id = number | null | undefined;

/** Page sizes of the stored classes of a window; every page is read. */
export const DAY_PAGE_SIZE = 100;
export const WEEK_PAGE_SIZE = 100;
export const MONTH_PAGE_SIZE = 200;

/**
 * The windows are whole local days turned into instants, so a class just after midnight is read
 * with its own day and matched to its rule's occurrence, never shown twice.
 */
function useWindowOf(view: 'day' | 'week' | 'month', anchor: string) {
  const timeZone = deviceTimeZone();
  return useMemo(() => getScheduleWindow(view, anchor, timeZone), [view, anchor, timeZone]);
}

/** The day view's list of `date` ("yyyy-MM-dd"): stored classes and occurrences, by start. */
export function useClassesForDate(academyId: Id, date: string) {
  const window = useWindowOf('day', date);
  const data = useScheduleWindow(academyId, window, DAY_PAGE_SIZE);
  const competitions = useCompetitionsForCalendar(academyId, window);
  const items = useMemo(
    () => (window ? selectDayItems(window, data.classes, data.rules) : []),
    [window, data.classes, data.rules],
  );
  return { ...data, window, items, competitions };
}

/** The week grid of the week holding `anchor`, Monday to Sunday, with cross-midnight continuations. */
export function useCalendarEventsForWeek(academyId: Id, anchor: string) {
  const window = useWindowOf('week', anchor);
  const data = useScheduleWindow(academyId, window, WEEK_PAGE_SIZE);
  const competitions = useCompetitionsForCalendar(academyId, window);
  const days = useMemo(
    () => (window ? selectWeekDays(window, data.classes, data.rules) : []),
    [window, data.classes, data.rules],
  );
  return { ...data, window, days, competitions };
}

/** The month grid of the month holding `anchor`: its Monday-first weeks, read with a week's margin. */
export function useCalendarEventsForMonth(academyId: Id, anchor: string) {
  const window = useWindowOf('month', anchor);
  const data = useScheduleWindow(academyId, window, MONTH_PAGE_SIZE);
  const competitions = useCompetitionsForCalendar(academyId, window);
  const days = useMemo(
    () => (window ? selectMonthDays(window, data.classes, data.rules) : []),
    [window, data.classes, data.rules],
  );
  return { ...data, window, days, competitions };
}

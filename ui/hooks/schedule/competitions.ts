import type { ScheduleWindow } from '@/utils/schedule/windows';

/** A competition as the schedule shows it: on the days from `date` to `endDate` (or `date`). */
export interface CalendarCompetition {
  id: number;
  name: string;
  /** "yyyy-MM-dd" */
  date: string;
  /** "yyyy-MM-dd" */
  endDate?: string | null;
}

const NONE: readonly CalendarCompetition[] = Object.freeze([]);

/**
 * The competitions a window shows. The academy has no competitions yet, so this source is empty;
 * the views already place whatever it returns on its days.
 */
export function useCompetitionsForCalendar(
  _academyId: number | null | undefined,
  _window: ScheduleWindow | null,
): readonly CalendarCompetition[] {
  return NONE;
}

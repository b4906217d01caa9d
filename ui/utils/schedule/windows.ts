import { weekdayOf } from '@/utils/recurrence/calendar';
import type { HomeViewMode } from '@/stores/designStore';
import {
  dayNumberOf,
  dayTextOf,
  endOfDayIn,
  isTimeZone,
  localDayIn,
  startOfDayIn,
} from '@/utils/schedule/zoneTime';

/** How far the month view reads before and after its month, so its first and last weeks fill. */
export const MONTH_WINDOW_MARGIN_DAYS = 7;

/**
 * What one schedule view reads: whole local days of the academy's zone, from `firstDay` to
 * `lastDay` inclusive, and the instants that bound them. The stored classes are asked for and
 * the rules expanded over the same instants, so a class just after local midnight is read with
 * its day, never in the day before.
 */
export interface ScheduleWindow {
  view: HomeViewMode;
  timeZone: string;
  /** "yyyy-MM-dd" */
  firstDay: string;
  /** "yyyy-MM-dd" */
  lastDay: string;
  /** The first instant of `firstDay`, ISO 8601. */
  from: string;
  /** The last millisecond of `lastDay`, ISO 8601. */
  to: string;
}

/** The local day of `date` as "yyyy-MM-dd" in `timeZone`: "today" for the academy. */
export function localDayText(date: Date, timeZone: string): string {
  return dayTextOf(localDayIn(date.getTime(), timeZone));
}

function monthBounds(day: number): [number, number] {
  const [year, month] = dayTextOf(day).split('-').map(Number);
  const first = dayNumberOf(`${year}-${String(month).padStart(2, '0')}-01`);
  const next = month === 12 ? `${year + 1}-01-01` : `${year}-${String(month + 1).padStart(2, '0')}-01`;
  return [first, dayNumberOf(next) - 1];
}

/**
 * The window of a view around `anchor` ("yyyy-MM-dd", a local day of the academy): the day
 * itself, its week from Monday to Sunday, or its month with a margin of a week on each side.
 * None when the anchor is not a date or the platform does not know the zone.
 */
export function getScheduleWindow(
  view: HomeViewMode,
  anchor: string,
  timeZone: string,
): ScheduleWindow | null {
  const day = dayNumberOf(anchor);
  if (Number.isNaN(day) || !isTimeZone(timeZone)) return null;
  let first = day;
  let last = day;
  if (view === 'week') {
    first = day - weekdayOf(day);
    last = first + 6;
  } else if (view === 'month') {
    const [monthFirst, monthLast] = monthBounds(day);
    first = monthFirst - MONTH_WINDOW_MARGIN_DAYS;
    last = monthLast + MONTH_WINDOW_MARGIN_DAYS;
  }
  return {
    view,
    timeZone,
    firstDay: dayTextOf(first),
    lastDay: dayTextOf(last),
    from: new Date(startOfDayIn(first, timeZone)).toISOString(),
    to: new Date(endOfDayIn(last, timeZone)).toISOString(),
  };
}

/** The days of a window in order, as "yyyy-MM-dd". */
export function windowDays(window: Pick<ScheduleWindow, 'firstDay' | 'lastDay'>): string[] {
  const days: string[] = [];
  for (let day = dayNumberOf(window.firstDay); day <= dayNumberOf(window.lastDay); day++) {
    days.push(dayTextOf(day));
  }
  return days;
}

/** 1 for weeks from Monday, 0 for weeks from Sunday. */
export type WeekStart = 0 | 1;

/** The weeks that cover the month of `anchor`, from Monday unless told otherwise. */
export function monthGridDays(anchor: string, weekStartsOn: WeekStart = 1): string[] {
  const day = dayNumberOf(anchor);
  if (Number.isNaN(day)) return [];
  const [first, last] = monthBounds(day);
  // weekdayOf counts from Monday.
  const column = (d: number) => (weekdayOf(d) + 1 - weekStartsOn) % 7;
  return windowDays({
    firstDay: dayTextOf(first - column(first)),
    lastDay: dayTextOf(last + 6 - column(last)),
  });
}

import { expandRecurrenceRule } from '@/utils/recurrence/expand';
import { mergeOccurrencesWithClasses } from '@/utils/recurrence/merge';
import type { Class, RecurrenceRule, ScheduleItem } from '@/utils/recurrence/types';
import {
  continuationOf,
  getEventDate,
  isContinuation,
  isCrossMidnight,
  isPastEvent,
  type DisplayItem,
} from '@/utils/schedule/eventTimes';
import {
  MONTH_WINDOW_MARGIN_DAYS,
  monthGridDays,
  windowDays,
  type ScheduleWindow,
} from '@/utils/schedule/windows';
import { dayNumberOf, dayTextOf, endOfDayIn, startOfDayIn } from '@/utils/schedule/zoneTime';

/** One day of a view and what it shows, in display order. */
export interface ScheduleDay {
  /** "yyyy-MM-dd" */
  day: string;
  items: DisplayItem[];
}

/**
 * The merged schedule of a window: the rules expanded over the window's instants, merged with
 * the stored classes read for the same instants, ordered by start.
 */
export function mergeWindow(
  window: ScheduleWindow,
  classes: Class[],
  rules: RecurrenceRule[],
): ScheduleItem[] {
  const from = new Date(window.from);
  const to = new Date(window.to);
  const occurrences = rules.flatMap((rule) => expandRecurrenceRule(rule, from, to));
  return mergeOccurrencesWithClasses(occurrences, classes);
}

function byStart(now: Date) {
  // Each start is read once: a comparison parsing dates would parse them again and again.
  const starts = new Map<DisplayItem, number>();
  const startOf = (item: DisplayItem) => {
    let ms = starts.get(item);
    if (ms === undefined) {
      ms = getEventDate(item, now).getTime();
      starts.set(item, ms);
    }
    return ms;
  };
  return (a: DisplayItem, b: DisplayItem) => {
    const continued = Number(isContinuation(b)) - Number(isContinuation(a));
    return continued !== 0 ? continued : startOf(a) - startOf(b);
  };
}

/**
 * The items grouped under the window's local days; items outside them are left out. Each day's
 * first instant is looked up once and an item found among them by its start, rather than the
 * zone's calendar read again for every item.
 */
function groupByDay(window: ScheduleWindow, days: string[], items: ScheduleItem[], now: Date): ScheduleDay[] {
  const grouped: ScheduleDay[] = days.map((day) => ({ day, items: [] }));
  if (days.length === 0) return grouped;
  const starts = days.map((day) => startOfDayIn(dayNumberOf(day), window.timeZone));
  const end = endOfDayIn(dayNumberOf(days[days.length - 1]), window.timeZone);
  for (const item of items) {
    const ms = getEventDate(item, now).getTime();
    if (ms < starts[0] || ms > end) continue;
    let low = 0;
    let high = starts.length - 1;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (starts[middle] <= ms) low = middle;
      else high = middle - 1;
    }
    grouped[low].items.push(item);
  }
  return grouped;
}

/** What the day view lists: the window's one day, by start. */
export function selectDayItems(
  window: ScheduleWindow,
  classes: Class[],
  rules: RecurrenceRule[],
  now: Date = new Date(),
): ScheduleItem[] {
  const [day] = groupByDay(window, [window.firstDay], mergeWindow(window, classes, rules), now);
  return (day.items as ScheduleItem[]).sort(byStart(now));
}

/** Where today's list starts: the first item not yet over (the list's length when all are). */
export function firstUpcomingIndex(items: ScheduleItem[], now: Date = new Date()): number {
  const index = items.findIndex((item) => !isPastEvent(item, now));
  return index === -1 ? items.length : index;
}

/**
 * What the week grid shows: each day of the window, a class running past midnight also shown as
 * a continuation at the top of the next day of the week; continuations first, then by start.
 */
export function selectWeekDays(
  window: ScheduleWindow,
  classes: Class[],
  rules: RecurrenceRule[],
  now: Date = new Date(),
): ScheduleDay[] {
  const days = groupByDay(window, windowDays(window), mergeWindow(window, classes, rules), now);
  for (let i = 0; i + 1 < days.length; i++) {
    for (const item of days[i].items) {
      if (!isContinuation(item) && isCrossMidnight(item, window.timeZone, now)) {
        days[i + 1].items.push(continuationOf(item));
      }
    }
  }
  for (const day of days) day.items.sort(byStart(now));
  return days;
}

/**
 * What the month grid shows: the Monday-first weeks covering the window's month, each day with
 * its items by start.
 */
export function selectMonthDays(
  window: ScheduleWindow,
  classes: Class[],
  rules: RecurrenceRule[],
  now: Date = new Date(),
): ScheduleDay[] {
  const anchor = dayTextOf(dayNumberOf(window.firstDay) + MONTH_WINDOW_MARGIN_DAYS);
  const days = groupByDay(window, monthGridDays(anchor), mergeWindow(window, classes, rules), now);
  for (const day of days) day.items.sort(byStart(now));
  return days;
}

import type { RecurrenceRule } from '@/services/classTypes';
import { isOccurrence } from '@/utils/recurrence/merge';
import type { Class, ScheduleItem } from '@/utils/recurrence/types';
import {
  countClassesByStatus,
  filterClasses,
  sortClasses,
  type ClassStatusCounts,
  type OwnerClassFilters,
  type OwnerClassSort,
} from '@/utils/schedule/ownerClasses';
import { mergeWindow } from '@/utils/schedule/selection';
import { getEventDate } from '@/utils/schedule/eventTimes';
import {
  dayNumberOf,
  dayTextOf,
  deviceTimeZone,
  endOfDayIn,
  localDayIn,
  startOfDayIn,
} from '@/utils/schedule/zoneTime';

/** Without an end day the owner's timetable shows a month from its first day. */
export const OWNER_WINDOW_DAYS = 31;

/** One line of the owner's timetable: a stored class, or a class its rule schedules. */
export interface OwnerRow {
  key: string;
  item: ScheduleItem;
  /** The line as the filters and sorts read it: where it takes place, its status and rule. */
  view: Class;
}

/** The whole local days the owner's timetable covers, from its filters. */
export function ownerWindow(filters: OwnerClassFilters, now: Date = new Date(), timeZone = deviceTimeZone()) {
  const today = localDayIn(now.getTime(), timeZone);
  const start = filters.startDate ? dayNumberOf(filters.startDate) : NaN;
  const first = Number.isNaN(start) ? today : start;
  const end = filters.endDate ? dayNumberOf(filters.endDate) : NaN;
  const last = Number.isNaN(end) || end < first ? first + OWNER_WINDOW_DAYS - 1 : end;
  return {
    timeZone,
    firstDay: dayTextOf(first),
    lastDay: dayTextOf(last),
    from: new Date(startOfDayIn(first, timeZone)).toISOString(),
    to: new Date(endOfDayIn(last, timeZone)).toISOString(),
  };
}

function rowOf(item: ScheduleItem, rules: ReadonlyMap<number, RecurrenceRule>): OwnerRow {
  const start = getEventDate(item).toISOString();
  if (isOccurrence(item)) {
    const rule = rules.get(item.recurrence_rule_id);
    return {
      key: item.occurrenceKey,
      item,
      view: {
        id: 0,
        academy_id: item.academy_id,
        title: item.title,
        description: item.description,
        recurrence_rule_id: item.recurrence_rule_id,
        start_time: start,
        duration_min: item.duration_min,
        status: 'normal',
        sport_id: rule?.sport_id ?? null,
      },
    };
  }
  // A stored class is filtered where it is shown: at its rule's wall-clock time unless moved.
  const sportId =
    item.sport_id ?? (item.recurrence_rule_id != null ? rules.get(item.recurrence_rule_id)?.sport_id : null);
  return {
    key: `class_${item.id}`,
    item,
    view: { ...item, actual_date: start, sport_id: sportId ?? null },
  };
}

export interface OwnerTimetable {
  rows: OwnerRow[];
  /** By status, over the window and the other filters. */
  counts: ClassStatusCounts;
}

/**
 * The owner's timetable: the rules expanded over the window, merged with the stored classes,
 * then the filters and the sort of the list. The window comes from the date filters, so a
 * rule's months are never asked of the service.
 */
export function ownerTimetable(
  rules: readonly RecurrenceRule[],
  stored: readonly Class[],
  filters: OwnerClassFilters,
  sortBy: OwnerClassSort,
  now: Date = new Date(),
  timeZone: string = deviceTimeZone(),
): OwnerTimetable {
  const window = ownerWindow(filters, now, timeZone);
  const byId = new Map(rules.map((rule) => [rule.id, rule]));
  const merged = mergeWindow({ ...window, view: 'month' }, [...stored], [...rules]);
  const rows = merged.map((item) => rowOf(item, byId));
  const rowOfView = new Map(rows.map((row) => [row.view, row]));
  const dated: OwnerClassFilters = { ...filters, startDate: window.firstDay, endDate: window.lastDay };
  const inWindow = filterClasses(
    rows.map((row) => row.view),
    { ...dated, status: 'all' },
    timeZone,
  );
  // The window's days are read once; the status is a plain comparison on what is left.
  const shown = sortClasses(
    filters.status === 'all'
      ? inWindow
      : inWindow.filter((view) => (view.status ?? 'normal') === filters.status),
    sortBy,
  );
  return {
    rows: shown.map((view) => rowOfView.get(view) as OwnerRow),
    counts: countClassesByStatus(inWindow),
  };
}

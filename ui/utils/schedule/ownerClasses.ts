import type { Class, OccurrenceStatus } from '@/utils/recurrence/types';
import { dayNumberOf, dayTextOf, deviceTimeZone, localDayIn } from '@/utils/schedule/zoneTime';

export type OwnerClassStatusFilter = 'all' | OccurrenceStatus;
export type OwnerClassSort = 'date-asc' | 'date-desc' | 'title-asc' | 'title-desc';

/** The owner's created-classes filters; dates are "yyyy-MM-dd…" texts of which the day counts. */
export interface OwnerClassFilters {
  search: string;
  status: OwnerClassStatusFilter;
  startDate?: string | null;
  endDate?: string | null;
  recurrenceRuleId?: number | null;
  sportId?: number | null;
}

export const DEFAULT_OWNER_CLASS_SORT: OwnerClassSort = 'date-asc';

/** The filters the list opens with: every status, from today on. */
export function defaultOwnerClassFilters(
  now: Date = new Date(),
  timeZone: string = deviceTimeZone(),
): OwnerClassFilters {
  return {
    search: '',
    status: 'all',
    startDate: `${dayTextOf(localDayIn(now.getTime(), timeZone))}T00:00:00.000Z`,
  };
}

/** A stored class's date: where it was moved to, else where its rule put it, else its start time. */
export function getClassDate(cls: Class): Date | null {
  const value = cls.actual_date ?? cls.original_date ?? cls.start_time;
  const ms = value ? Date.parse(value) : NaN;
  return Number.isNaN(ms) ? null : new Date(ms);
}

function statusOf(cls: Class): OccurrenceStatus {
  return cls.status ?? 'normal';
}

/**
 * The classes the filters let through. The date bounds are whole local days: the list's "from
 * today" keeps today's classes at 00:30 as well as at 23:00, and an end day keeps its evening.
 */
export function filterClasses(
  classes: readonly Class[],
  filters: OwnerClassFilters,
  timeZone: string = deviceTimeZone(),
): Class[] {
  const search = filters.search.trim().toLocaleLowerCase();
  const firstDay = filters.startDate ? dayNumberOf(filters.startDate) : NaN;
  const lastDay = filters.endDate ? dayNumberOf(filters.endDate) : NaN;
  const hasDates = !Number.isNaN(firstDay) || !Number.isNaN(lastDay);
  return classes.filter((cls) => {
    if (
      search &&
      !(cls.title ?? '').toLocaleLowerCase().includes(search) &&
      !(cls.description ?? '').toLocaleLowerCase().includes(search)
    ) {
      return false;
    }
    if (filters.status !== 'all' && statusOf(cls) !== filters.status) return false;
    if (filters.recurrenceRuleId !== null && filters.recurrenceRuleId !== undefined) {
      if (cls.recurrence_rule_id !== filters.recurrenceRuleId) return false;
    }
    if (filters.sportId !== null && filters.sportId !== undefined && cls.sport_id !== filters.sportId)
      return false;
    if (!hasDates) return true;
    const date = getClassDate(cls);
    if (!date) return false;
    const day = localDayIn(date.getTime(), timeZone);
    return !(day < firstDay) && !(day > lastDay);
  });
}

const frenchCollator = new Intl.Collator('fr');

function dateMs(cls: Class): number {
  return getClassDate(cls)?.getTime() ?? 0;
}

/** A sorted copy; classes with an unreadable date sort as if at the epoch. */
export function sortClasses(classes: readonly Class[], sortBy: OwnerClassSort): Class[] {
  const sorted = [...classes];
  switch (sortBy) {
    case 'date-asc':
      return sorted.sort((a, b) => dateMs(a) - dateMs(b));
    case 'date-desc':
      return sorted.sort((a, b) => dateMs(b) - dateMs(a));
    case 'title-asc':
      return sorted.sort((a, b) => frenchCollator.compare(a.title ?? '', b.title ?? ''));
    case 'title-desc':
      return sorted.sort((a, b) => frenchCollator.compare(b.title ?? '', a.title ?? ''));
    default:
      return sorted;
  }
}

export type ClassStatusCounts = Record<OwnerClassStatusFilter, number>;

export function countClassesByStatus(classes: readonly Class[]): ClassStatusCounts {
  const counts: ClassStatusCounts = { all: classes.length, normal: 0, moved: 0, canceled: 0 };
  for (const cls of classes) {
    const status = statusOf(cls);
    // The service may one day send a status this client does not know: it only counts in "all".
    if (status === 'normal' || status === 'moved' || status === 'canceled') counts[status] += 1;
  }
  return counts;
}

/** A class is to come when its date is now or later; one without a date is past. */
export function isFutureClass(cls: Class, now: Date = new Date()): boolean {
  const date = getClassDate(cls);
  return date !== null && date.getTime() >= now.getTime();
}

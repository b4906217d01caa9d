import { isOccurrence } from '@/utils/recurrence/merge';
import type { ScheduleItem } from '@/utils/recurrence/types';
import { deviceTimeZone, localDayIn, startOfDayIn } from '@/utils/schedule/zoneTime';

/** Length of a class that says nothing about it, in the schedule's computations. */
export const DEFAULT_EVENT_DURATION_MIN = 60;

/** The copy of a class that runs past midnight, shown at the top of the next day of the week grid. */
export type ContinuationItem = ScheduleItem & { _isContinuation: true };

export type DisplayItem = ScheduleItem | ContinuationItem;

export function isContinuation(item: DisplayItem): item is ContinuationItem {
  return '_isContinuation' in item && item._isContinuation === true;
}

function readDate(value: string | null | undefined): Date | null {
  if (!value) return null;
  const date = new Date(value);
  return Number.isNaN(date.getTime()) ? null : date;
}

/**
 * When an item starts: an occurrence's start, else the slot of its rule for a stored class that
 * was not moved, else the date it was moved to, else the date its rule scheduled, else the start
 * some lists carry instead; now when it has none of them.
 */
export function getEventDate(item: ScheduleItem, now: Date = new Date()): Date {
  if (isOccurrence(item)) return readDate(item.start_date) ?? now;
  return (
    readDate(item._dstCorrectedStartDate) ??
    readDate(item.actual_date) ??
    readDate(item.original_date) ??
    readDate(item.start_time) ??
    new Date(now.getTime())
  );
}

/** When an item ends: its own end, else its rule's slot, else its start plus its length. */
export function getEventEndDate(item: ScheduleItem, now: Date = new Date()): Date {
  const end = isOccurrence(item) ? readDate(item.end_date) : readDate(item._dstCorrectedEndDate);
  if (end) return end;
  const minutes = item.duration_min ?? DEFAULT_EVENT_DURATION_MIN;
  return new Date(getEventDate(item, now).getTime() + minutes * 60_000);
}

/**
 * The last local day an item occupies. A class that ends exactly at midnight ends with its own
 * day: it has nothing to show on the next one.
 */
function lastDayOf(item: ScheduleItem, timeZone: string, now: Date): number {
  const start = getEventDate(item, now).getTime();
  const end = getEventEndDate(item, now).getTime();
  return localDayIn(Math.max(start, end - 1), timeZone);
}

/** Whether an item starts on one local day and ends on a later one. */
export function isCrossMidnight(
  item: ScheduleItem,
  timeZone: string = deviceTimeZone(),
  now: Date = new Date(),
): boolean {
  return lastDayOf(item, timeZone, now) > localDayIn(getEventDate(item, now).getTime(), timeZone);
}

/** A continuation copy of an item that crosses midnight. */
export function continuationOf(item: ScheduleItem): ContinuationItem {
  return { ...item, _isContinuation: true };
}

/** Where the week grid starts drawing an item: a continuation from its end's midnight. */
export function getEffectiveStartDate(
  item: DisplayItem,
  timeZone: string = deviceTimeZone(),
  now: Date = new Date(),
): Date {
  if (!isContinuation(item)) return getEventDate(item, now);
  return new Date(startOfDayIn(lastDayOf(item, timeZone, now), timeZone));
}

/** Where the week grid stops drawing an item: a cross-midnight one at the end of its first day. */
export function getEffectiveEndDate(
  item: DisplayItem,
  timeZone: string = deviceTimeZone(),
  now: Date = new Date(),
): Date {
  if (isContinuation(item) || !isCrossMidnight(item, timeZone, now)) return getEventEndDate(item, now);
  const startDay = localDayIn(getEventDate(item, now).getTime(), timeZone);
  return new Date(startOfDayIn(startDay + 1, timeZone) - 1);
}

/** An item is past once its end is before now. */
export function isPastEvent(item: ScheduleItem, now: Date = new Date()): boolean {
  return getEventEndDate(item, now).getTime() < now.getTime();
}

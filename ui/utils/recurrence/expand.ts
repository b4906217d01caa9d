import { civilFromDays, daysFromCivil, daysInMonth, weekdayOf } from '@/utils/recurrence/calendar';
import {
  dayText,
  instantOfWallClock,
  isoString,
  syncTimeZone,
  wallClockAt,
} from '@/utils/recurrence/localTime';
import type { Occurrence, RecurrenceRule, Weekday } from '@/utils/recurrence/types';

/** A rule's count is capped here, whatever it says: the walk must stay bounded. */
export const MAX_OCCURRENCE_COUNT = 10_000;
export const DEFAULT_OCCURRENCE_DURATION_MIN = 60;
export const DEFAULT_OCCURRENCE_TITLE = 'Cours';

export const WEEKDAYS: readonly Weekday[] = ['MO', 'TU', 'WE', 'TH', 'FR', 'SA', 'SU'];

const FREQUENCIES = ['daily', 'weekly', 'monthly', 'yearly'] as const;
const DAILY = 0;
const WEEKLY = 1;
const MONTHLY = 2;
const YEARLY = 3;

/** The rule's weekdays in Monday-to-Sunday order; the service sometimes sends the list as JSON text. */
export function readByDay(value: RecurrenceRule['by_day']): Weekday[] {
  let list: unknown = value;
  if (typeof value === 'string') {
    try {
      list = JSON.parse(value);
    } catch {
      return [];
    }
  }
  if (!Array.isArray(list)) return [];
  return WEEKDAYS.filter((day) => list.includes(day));
}

function byDayMask(value: RecurrenceRule['by_day']): number {
  let mask = 0;
  for (const day of readByDay(value)) mask |= 1 << WEEKDAYS.indexOf(day);
  return mask;
}

const DAY_MS = 86_400_000;

function localDay(ms: number): number {
  return Math.floor(wallClockAt(ms) / DAY_MS);
}

/**
 * The occurrences of `rule` between `windowStart` and `windowEnd` (both inclusive), on the local
 * calendar of this device. A rule that cannot be read yields nothing rather than an error.
 */
export function expandRecurrenceRule(rule: RecurrenceRule, windowStart: Date, windowEnd: Date): Occurrence[] {
  try {
    return expand(rule, windowStart, windowEnd);
  } catch {
    return [];
  }
}

function expand(rule: RecurrenceRule, windowStart: Date, windowEnd: Date): Occurrence[] {
  const out: Occurrence[] = [];
  const frequency = FREQUENCIES.indexOf(rule.frequency as (typeof FREQUENCIES)[number]);
  const interval = Math.floor(Number(rule.interval));
  const hasCount = rule.count !== null && rule.count !== undefined;
  const count = hasCount ? Math.min(Math.floor(Number(rule.count)), MAX_OCCURRENCE_COUNT) : Infinity;
  const start = new Date(rule.start_date);
  const startMs = start.getTime();
  const hasUntil = rule.until !== null && rule.until !== undefined && rule.until !== '';
  const until = hasUntil ? new Date(rule.until as string) : null;
  const untilMs = until ? until.getTime() : Infinity;
  const windowStartMs = windowStart.getTime();
  const windowEndMs = windowEnd.getTime();
  if (
    frequency < 0 ||
    !(interval > 0) ||
    !(count > 0) ||
    Number.isNaN(startMs) ||
    Number.isNaN(untilMs) ||
    untilMs < startMs ||
    !(windowStartMs <= windowEndMs)
  ) {
    return out;
  }

  syncTimeZone();
  const startWallClock = wallClockAt(startMs);
  const startDay = Math.floor(startWallClock / DAY_MS);
  // Seconds only: classes start on a whole second.
  const timeOfDay = Math.floor((startWallClock - startDay * DAY_MS) / 1000) * 1000;
  const startPacked = civilFromDays(startDay);
  const startYear = Math.floor(startPacked / 10000);
  const startMonth = Math.floor(startPacked / 100) % 100;
  const startDayOfMonth = startPacked % 100;
  const mask = byDayMask(rule.by_day);
  const durationMs = (rule.duration_min ?? DEFAULT_OCCURRENCE_DURATION_MIN) * 60_000;
  const keyPrefix = `rule_${rule.id}_`;
  const title = rule.title || DEFAULT_OCCURRENCE_TITLE;

  // Days are compared first on the local calendar, with a day of margin on each side for the
  // offset; only days near a bound are turned into instants to decide exactly.
  const lowDay = localDay(windowStartMs) - 1;
  const untilHighDay = until ? localDay(untilMs) + 1 : Infinity;
  const maxDay = Math.min(localDay(windowEndMs) + 1, untilHighDay);
  const untilCheckDay = untilHighDay - 2;

  const toInstant = (day: number): number => instantOfWallClock(day * DAY_MS + timeOfDay);

  let remaining = count;
  const visit = (day: number): boolean => {
    if (day < startDay) return true;
    if (day > maxDay) return false;
    let ms = NaN;
    if (day >= untilCheckDay) {
      ms = toInstant(day);
      if (ms > untilMs) return false;
    }
    if (day >= lowDay) {
      if (Number.isNaN(ms)) ms = toInstant(day);
      if (ms > windowEndMs) return false;
      if (ms >= windowStartMs) {
        out.push({
          occurrenceKey: keyPrefix + dayText(day),
          recurrence_rule_id: rule.id,
          title,
          description: rule.description,
          start_date: isoString(ms),
          end_date: isoString(ms + durationMs),
          duration_min: durationMs / 60_000,
          academy_id: rule.academy_id,
          isJoined: false,
          recurrence_rule: rule,
        });
      }
    }
    remaining -= 1;
    return remaining > 0;
  };

  // Without a count, nothing before the window matters: start at the period holding its first day.
  const skip = (distance: number, period: number) =>
    hasCount ? 0 : Math.max(0, Math.floor(distance / period));

  if (frequency === DAILY) {
    for (let k = skip(lowDay - startDay, interval); ; k++) {
      const day = startDay + k * interval;
      if (day > maxDay) return out;
      if (mask !== 0 && (mask & (1 << weekdayOf(day))) === 0) continue;
      if (!visit(day)) return out;
    }
  }
  if (frequency === WEEKLY) {
    const firstWeek = startDay - weekdayOf(startDay);
    const step = 7 * interval;
    const dayMask = mask !== 0 ? mask : 1 << weekdayOf(startDay);
    for (let k = skip(lowDay - firstWeek, step); ; k++) {
      const week = firstWeek + k * step;
      if (week > maxDay) return out;
      for (let weekday = 0; weekday < 7; weekday++) {
        if ((dayMask & (1 << weekday)) !== 0 && !visit(week + weekday)) return out;
      }
    }
  }
  const lowPacked = civilFromDays(lowDay);
  const lowYear = Math.floor(lowPacked / 10000);
  if (frequency === MONTHLY) {
    const firstMonth = startYear * 12 + startMonth - 1;
    const lowMonth = lowYear * 12 + (Math.floor(lowPacked / 100) % 100) - 1;
    for (let k = skip(lowMonth - firstMonth, interval); ; k++) {
      const monthIndex = firstMonth + k * interval;
      const year = Math.floor(monthIndex / 12);
      const month = (monthIndex % 12) + 1;
      const first = daysFromCivil(year, month, 1);
      if (first > maxDay) return out;
      const length = daysInMonth(year, month);
      if (mask !== 0) {
        for (let offset = 0; offset < length; offset++) {
          if ((mask & (1 << weekdayOf(first + offset))) !== 0 && !visit(first + offset)) return out;
        }
      } else if (startDayOfMonth <= length && !visit(first + startDayOfMonth - 1)) {
        return out;
      }
    }
  }
  if (frequency === YEARLY) {
    for (let k = skip(lowYear - startYear, interval); ; k++) {
      const year = startYear + k * interval;
      const first = daysFromCivil(year, 1, 1);
      if (first > maxDay) return out;
      if (mask !== 0) {
        const length = daysFromCivil(year + 1, 1, 1) - first;
        for (let offset = 0; offset < length; offset++) {
          if ((mask & (1 << weekdayOf(first + offset))) !== 0 && !visit(first + offset)) return out;
        }
      } else if (startDayOfMonth <= daysInMonth(year, startMonth)) {
        if (!visit(daysFromCivil(year, startMonth, startDayOfMonth))) return out;
      }
    }
  }
  return out;
}

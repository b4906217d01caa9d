import { civilFromDays, daysFromCivil } from '@/utils/recurrence/calendar';

/**
 * Calendar days of a named IANA zone (the academy's), read through the platform's Intl data so
 * that the schedule's windows follow the zone's own daylight-saving changes.
 */

const DAY_MS = 86_400_000;
const formatters = new Map<string, Intl.DateTimeFormat>();

function formatterOf(timeZone: string): Intl.DateTimeFormat {
  let formatter = formatters.get(timeZone);
  if (!formatter) {
    formatter = new Intl.DateTimeFormat('en-US', {
      timeZone,
      hourCycle: 'h23',
      year: 'numeric',
      month: 'numeric',
      day: 'numeric',
      hour: 'numeric',
      minute: 'numeric',
      second: 'numeric',
    });
    formatters.set(timeZone, formatter);
  }
  return formatter;
}

/** Whether the platform knows the zone. */
export function isTimeZone(timeZone: string): boolean {
  try {
    formatterOf(timeZone);
    return true;
  } catch {
    return false;
  }
}

/** The zone this device runs in; read at each call, since the user may travel. */
export function deviceTimeZone(): string {
  return Intl.DateTimeFormat().resolvedOptions().timeZone;
}

function readWallClock(ms: number, timeZone: string): number {
  const fields: Record<string, number> = {};
  for (const part of formatterOf(timeZone).formatToParts(ms)) {
    if (part.type !== 'literal') fields[part.type] = Number(part.value);
  }
  return Date.UTC(fields.year, fields.month - 1, fields.day, fields.hour, fields.minute, fields.second);
}

/**
 * Per zone, the offset of each UTC day that has one offset from start to end (null for a day with
 * a change). Asking Intl costs microseconds and a month's schedule asks for hundreds of instants,
 * nearly all in days without a change.
 */
const dayOffsets = new Map<string, Map<number, number | null>>();
const MAX_CACHED_DAYS = 4096;

function offsetOfDay(day: number, timeZone: string): number | null {
  let days = dayOffsets.get(timeZone);
  if (!days) {
    days = new Map();
    dayOffsets.set(timeZone, days);
  }
  let offset = days.get(day);
  if (offset === undefined) {
    const start = day * DAY_MS;
    const end = start + DAY_MS - 1000;
    const first = readWallClock(start, timeZone) - start;
    offset = readWallClock(end, timeZone) - end === first ? first : null;
    if (days.size >= MAX_CACHED_DAYS) days.clear();
    days.set(day, offset);
  }
  return offset;
}

/** The wall clock of `timeZone` at an instant, as Date.UTC of its fields (whole seconds). */
export function wallClockIn(ms: number, timeZone: string): number {
  const second = Math.floor(ms / 1000) * 1000;
  const offset = offsetOfDay(Math.floor(second / DAY_MS), timeZone);
  return offset === null ? readWallClock(second, timeZone) : second + offset;
}

function offsetIn(ms: number, timeZone: string): number {
  const second = Math.floor(ms / 1000) * 1000;
  return wallClockIn(second, timeZone) - second;
}

/**
 * The instant of a wall-clock time (Date.UTC of its fields) in `timeZone`. As ECMAScript and
 * iCalendar read it: a time the clock skips takes the offset before the change, a time the clock
 * shows twice is the first of the two.
 */
export function instantIn(wallClock: number, timeZone: string): number {
  const before = offsetIn(wallClock - DAY_MS, timeZone);
  const after = offsetIn(wallClock + DAY_MS, timeZone);
  const candidates = [wallClock - before, wallClock - after].filter(
    (ms) => wallClockIn(ms, timeZone) === Math.floor(wallClock / 1000) * 1000,
  );
  if (candidates.length === 0) return wallClock - before;
  return Math.min(...candidates);
}

const pad2 = (n: number) => (n < 10 ? `0${n}` : `${n}`);

/** "yyyy-MM-dd" of a day number (days since 1970-01-01). */
export function dayTextOf(day: number): string {
  const packed = civilFromDays(day);
  return `${Math.floor(packed / 10000)}-${pad2(Math.floor(packed / 100) % 100)}-${pad2(packed % 100)}`;
}

/** The day number of a "yyyy-MM-dd" text (anything after the date is ignored); NaN when unreadable. */
export function dayNumberOf(text: string): number {
  const match = /^(\d{4})-(\d{2})-(\d{2})/.exec(text);
  if (!match) return NaN;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  if (month < 1 || month > 12 || day < 1 || day > 31) return NaN;
  const number = daysFromCivil(year, month, day);
  // 2025-02-30 is not a day: it would come back as another one.
  return dayTextOf(number) === match[0] ? number : NaN;
}

/** The local day number in `timeZone` of an instant. */
export function localDayIn(ms: number, timeZone: string): number {
  return Math.floor(wallClockIn(ms, timeZone) / DAY_MS);
}

/** The first instant of a local day in `timeZone` (later than 00:00 where the clock skips midnight). */
export function startOfDayIn(day: number, timeZone: string): number {
  return instantIn(day * DAY_MS, timeZone);
}

/** The last millisecond of a local day in `timeZone`. */
export function endOfDayIn(day: number, timeZone: string): number {
  return startOfDayIn(day + 1, timeZone) - 1;
}

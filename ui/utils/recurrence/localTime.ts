import { civilFromDays } from '@/utils/recurrence/calendar';

/**
 * Conversions between instants and this device's wall clock, built for walking many days: the
 * zone's offset is looked up once per calendar day and remembered, and only a day next to a
 * daylight-saving change goes through a Date to be decided exactly. A Date's local getters and
 * setters cost a time-zone lookup each, which is most of the cost of expanding a timetable.
 */

const DAY_MS = 86_400_000;
const MAX_REMEMBERED_DAYS = 50_000;

const probe = new Date(0);
const offsets = new Map<number, number>();
let zoneSignature = '';

// Instants whose offsets tell the zones apart: mid-winter and mid-summer, and the weeks in which
// Europe and North America have changed their clocks and the other has not.
const SIGNATURE_INSTANTS = [
  0,
  Date.UTC(2025, 0, 15),
  Date.UTC(2025, 2, 20),
  Date.UTC(2025, 6, 15),
  Date.UTC(2025, 9, 30),
];

/** Forgets the remembered offsets when the device's time zone has changed since the last call. */
export function syncTimeZone(): void {
  let signature = '';
  for (const ms of SIGNATURE_INSTANTS) {
    probe.setTime(ms);
    signature += `${probe.getTimezoneOffset()},`;
  }
  if (signature !== zoneSignature || offsets.size > MAX_REMEMBERED_DAYS) {
    zoneSignature = signature;
    offsets.clear();
  }
}

/** Offset (local − UTC, ms) at 00:00 UTC of day `day`. */
function offsetAtDayStart(day: number): number {
  let offset = offsets.get(day);
  if (offset === undefined) {
    probe.setTime(day * DAY_MS);
    offset = -probe.getTimezoneOffset() * 60_000;
    offsets.set(day, offset);
  }
  return offset;
}

/** Offset (local − UTC, ms) in force at an instant. */
export function offsetAt(ms: number): number {
  const day = Math.floor(ms / DAY_MS);
  const before = offsetAtDayStart(day);
  if (before === offsetAtDayStart(day + 1)) return before;
  probe.setTime(ms);
  return -probe.getTimezoneOffset() * 60_000;
}

/** The wall clock at an instant, as milliseconds counted like UTC ones (Date.UTC of its fields). */
export function wallClockAt(ms: number): number {
  return ms + offsetAt(ms);
}

/**
 * The instant of a wall-clock time given as Date.UTC of its fields. Next to a change the Date
 * decides, as ECMAScript and iCalendar do: a skipped time is read with the offset before the
 * change (02:30 becomes 03:30), a doubled one is the first of the two.
 */
export function instantOfWallClock(wallClock: number): number {
  const day = Math.floor(wallClock / DAY_MS);
  // Any offset moves the instant by less than a day either way: one offset over these three
  // days means the answer is plain subtraction.
  const before = offsetAtDayStart(day - 1);
  if (before === offsetAtDayStart(day + 2)) return wallClock - before;
  const packed = civilFromDays(day);
  const rest = wallClock - day * DAY_MS;
  probe.setFullYear(Math.floor(packed / 10000), (Math.floor(packed / 100) % 100) - 1, packed % 100);
  probe.setHours(0, 0, 0, rest);
  return probe.getTime();
}

const pad2 = (n: number) => (n < 10 ? `0${n}` : `${n}`);
const pad3 = (n: number) => (n < 10 ? `00${n}` : n < 100 ? `0${n}` : `${n}`);

// A timetable repeats a handful of dates and times of day many times over: each text is built
// once and shared, so an occurrence costs its record and a joined pair of texts, nothing more.
const MAX_REMEMBERED_TEXTS = 20_000;
const dateTexts = new Map<number, string>();
const timeTexts = new Map<number, string>();

function remembered(texts: Map<number, string>, key: number, build: (key: number) => string): string {
  let text = texts.get(key);
  if (text === undefined) {
    if (texts.size >= MAX_REMEMBERED_TEXTS) texts.clear();
    text = build(key);
    texts.set(key, text);
  }
  return text;
}

function buildDateText(day: number): string {
  const packed = civilFromDays(day);
  return `${Math.floor(packed / 10000)}-${pad2(Math.floor(packed / 100) % 100)}-${pad2(packed % 100)}`;
}

function buildTimeText(msOfDay: number): string {
  const hours = Math.floor(msOfDay / 3_600_000);
  const minutes = Math.floor(msOfDay / 60_000) % 60;
  const seconds = Math.floor(msOfDay / 1000) % 60;
  return `T${pad2(hours)}:${pad2(minutes)}:${pad2(seconds)}.${pad3(msOfDay % 1000)}Z`;
}

/** "yyyy-MM-dd" of a calendar day number. */
export function dayText(day: number): string {
  return remembered(dateTexts, day, buildDateText);
}

// Day numbers of 1000-01-01 and 9999-12-31: outside them toISOString writes a six-digit year.
const FIRST_PLAIN_DAY = -354285;
const LAST_PLAIN_DAY = 2932896;

/** What Date's toISOString writes. */
export function isoString(ms: number): string {
  const day = Math.floor(ms / DAY_MS);
  if (day < FIRST_PLAIN_DAY || day > LAST_PLAIN_DAY) return new Date(ms).toISOString();
  return dayText(day) + remembered(timeTexts, ms - day * DAY_MS, buildTimeText);
}

import { dayNumberOf, localDayIn, wallClockIn } from '@/utils/schedule/zoneTime';

/** Hours an empty week shows. */
export const START_HOUR = 6;
export const END_HOUR = 22;
/** The grid never shows fewer hours than this. */
export const MIN_HOUR_SPAN = 6;
export const HOUR_ROW_HEIGHT = 80;
export const HOUR_COLUMN_WIDTH = 50;
export const NARROW_DAY_WIDTH = 100;
export const NARROW_DAY_WIDTH_WITH_COMPETITION = 120;
export const WIDTH_PER_COLUMN = 30;

/** An item of a day as the grid draws it: from its effective start to its effective end (ms). */
export interface TimedSpan {
  start: number;
  end: number;
}

export interface EventPlacement {
  column: number;
  /** Columns of the item's cluster: each item of it is this many columns narrow. */
  columns: number;
}

/**
 * Side by side placement of one day's items: items that overlap, directly or through others, form
 * a cluster; inside it each takes the first column free at its start, or a new one; all items of
 * a cluster share its column count. Placements come back in the order of `items`.
 */
export function layoutEvents(items: readonly TimedSpan[]): EventPlacement[] {
  const order = items.map((_, index) => index).sort((a, b) => items[a].start - items[b].start || a - b);
  const placements: EventPlacement[] = items.map(() => ({ column: 0, columns: 1 }));
  let cluster: number[] = [];
  let columnEnds: number[] = [];
  let clusterEnd = -Infinity;
  const close = () => {
    for (const index of cluster) placements[index].columns = columnEnds.length;
    cluster = [];
    columnEnds = [];
    clusterEnd = -Infinity;
  };
  for (const index of order) {
    const { start, end } = items[index];
    if (cluster.length > 0 && start >= clusterEnd) close();
    let column = columnEnds.findIndex((lastEnd) => lastEnd <= start);
    if (column === -1) {
      column = columnEnds.length;
      columnEnds.push(end);
    } else columnEnds[column] = end;
    placements[index].column = column;
    cluster.push(index);
    clusterEnd = Math.max(clusterEnd, end);
  }
  close();
  return placements;
}

export interface HourSpan {
  startHour: number;
  endHour: number;
}

const HOUR_MS = 3_600_000;

/** The local hour an item starts in, and the hour the grid must reach for its end (24 past midnight). */
function hoursOf(span: TimedSpan, timeZone: string): [number, number] {
  const start = wallClockIn(span.start, timeZone);
  const startHour = Math.floor((start % 86_400_000) / HOUR_MS);
  if (localDayIn(span.end, timeZone) > localDayIn(span.start, timeZone)) return [startHour, 24];
  const end = wallClockIn(span.end, timeZone) % 86_400_000;
  // An end with minutes (or seconds, like 23:59:59) needs the next hour's row.
  return [startHour, Math.min(24, Math.ceil(end / HOUR_MS))];
}

/**
 * The hours the week grid shows: an hour before the earliest start to an hour after the latest
 * end, at least six hours, within the day; 6 to 22 when the week is empty.
 */
export function hourSpan(items: readonly TimedSpan[], timeZone: string): HourSpan {
  if (items.length === 0) return { startHour: START_HOUR, endHour: END_HOUR };
  let earliest = 24;
  let latest = 0;
  for (const item of items) {
    const [start, end] = hoursOf(item, timeZone);
    earliest = Math.min(earliest, start);
    latest = Math.max(latest, end);
  }
  let startHour = Math.max(0, earliest - 1);
  let endHour = Math.min(24, latest + 1);
  const missing = MIN_HOUR_SPAN - (endHour - startHour);
  if (missing > 0) {
    startHour -= Math.floor(missing / 2);
    endHour += missing - Math.floor(missing / 2);
    if (startHour < 0) {
      endHour -= startHour;
      startHour = 0;
    }
    if (endHour > 24) {
      startHour -= endHour - 24;
      endHour = 24;
    }
  }
  return { startHour, endHour };
}

/** Where an item sits in the grid of `day` ("yyyy-MM-dd"), in pixels from the first hour row. */
export function verticalPlacement(
  span: TimedSpan,
  day: string,
  hours: HourSpan,
  timeZone: string,
): { top: number; height: number } {
  const dayStart = dayNumberOf(day) * 86_400_000;
  const hourOf = (ms: number) => (wallClockIn(ms, timeZone) - dayStart) / HOUR_MS;
  const from = Math.max(hours.startHour, hourOf(span.start));
  const to = Math.min(hours.endHour, Math.max(from, hourOf(span.end)));
  return {
    top: (from - hours.startHour) * HOUR_ROW_HEIGHT,
    height: Math.max(HOUR_ROW_HEIGHT / 4, (to - from) * HOUR_ROW_HEIGHT),
  };
}

/** Width of a day column: a seventh of the room on wide screens, else enough for its busiest day. */
export function dayColumnWidth(options: {
  wide: boolean;
  availableWidth: number;
  hasCompetition: boolean;
  maxColumns: number;
}): number {
  if (options.wide) return options.availableWidth / 7;
  const base = options.hasCompetition ? NARROW_DAY_WIDTH_WITH_COMPETITION : NARROW_DAY_WIDTH;
  return base + WIDTH_PER_COLUMN * Math.max(1, options.maxColumns);
}

/** Type size of a day's items: smaller as more of them sit side by side. */
export function eventFontSize(columns: number): number {
  if (columns >= 4) return 10;
  if (columns >= 2) return 11;
  return 12;
}

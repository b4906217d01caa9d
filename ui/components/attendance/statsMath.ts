import type { Timeseries, TimeseriesPoint, TimeseriesSummary } from '@/services/attendanceTypes';

export interface Streaks {
  current: number;
  best: number;
}

/**
 * Streaks of weeks with at least one class, newest week first: the current streak runs until
 * the first week without a class, the best is the longest run anywhere.
 */
export function computeStreaks(points: readonly TimeseriesPoint[], now: Date = new Date()): Streaks {
  // A year's series also lists the weeks still to come; they are not weeks without a class.
  const past = points.filter((point) => !(Date.parse(point.date) > now.getTime()));
  const newestFirst = past.sort((a, b) => b.year - a.year || (b.weekNumber ?? 0) - (a.weekNumber ?? 0));
  let running = 0;
  let best = 0;
  let current: number | null = null;
  for (const point of newestFirst) {
    if (point.classesAttended > 0) {
      running += 1;
      continue;
    }
    if (current === null) current = running;
    if (running > best) best = running;
    running = 0;
  }
  if (running > best) best = running;
  return { current: current ?? running, best };
}

const round1 = (value: number) => Math.round(value * 10) / 10;

function summed(parts: readonly (Timeseries | null | undefined)[]) {
  const summaries = parts.map((part) => part?.summary);
  const add = (field: 'totalClasses' | 'totalMinutes' | 'totalWeeks') =>
    summaries.reduce((sum, summary) => sum + (summary?.[field] ?? 0), 0);
  return {
    dataPoints: parts.flatMap((part) => part?.dataPoints ?? []),
    totalClasses: add('totalClasses'),
    totalMinutes: add('totalMinutes'),
    totalWeeks: add('totalWeeks'),
  };
}

export interface JoinedSeries {
  dataPoints: TimeseriesPoint[];
  summary: TimeseriesSummary;
}

/** Last year's weekly series followed by this year's, with one summary over both. */
export function joinWeeklySeries(lastYear?: Timeseries | null, thisYear?: Timeseries | null): JoinedSeries {
  const { dataPoints, totalClasses, totalMinutes, totalWeeks } = summed([lastYear, thisYear]);
  const perWeek = (value: number) => (totalWeeks > 0 ? round1(value / totalWeeks) : 0);
  return {
    dataPoints,
    summary: {
      totalClasses,
      totalMinutes,
      totalHours: round1(totalMinutes / 60),
      totalWeeks,
      averagePerWeek: perWeek(totalClasses),
      averageMinutesPerWeek: perWeek(totalMinutes),
      averageHoursPerWeek: perWeek(totalMinutes / 60),
    },
  };
}

/** The same for monthly series: per-month averages over the months shown, weekly ones as the service gave them. */
export function joinMonthlySeries(lastYear?: Timeseries | null, thisYear?: Timeseries | null): JoinedSeries {
  const { dataPoints, totalClasses, totalMinutes, totalWeeks } = summed([lastYear, thisYear]);
  const months = Math.max(1, dataPoints.length);
  const weekly = thisYear?.summary ?? lastYear?.summary;
  return {
    dataPoints,
    summary: {
      totalClasses,
      totalMinutes,
      totalHours: round1(totalMinutes / 60),
      totalWeeks,
      averagePerWeek: weekly?.averagePerWeek ?? 0,
      averageMinutesPerWeek: weekly?.averageMinutesPerWeek ?? 0,
      averageHoursPerWeek: weekly?.averageHoursPerWeek ?? 0,
      averagePerMonth: round1(totalClasses / months),
      averageMinutesPerMonth: round1(totalMinutes / months),
      averageHoursPerMonth: round1(totalMinutes / 60 / months),
    },
  };
}

/** A whole number as is, anything else with one decimal; nothing reads 0. */
export function formatStat(value: number | null | undefined): string {
  if (value === null || value === undefined || !Number.isFinite(value)) return '0';
  return Number.isInteger(value) ? String(value) : value.toFixed(1);
}

/** The chart's top: a fifth of headroom over the largest value, 10 when there is nothing to show. */
export function chartMaximum(values: readonly number[]): number {
  const largest = Math.max(0, ...values);
  return largest > 0 ? Math.ceil(largest * 1.2) : 10;
}

/** Axis labels on the first, the last and every third point. */
export function showsAxisLabel(index: number, count: number): boolean {
  return index === 0 || index === count - 1 || index % 3 === 0;
}

export interface TagSlice {
  tagName: string;
  classesAttended: number;
  percentage: number;
}

/** Each tag's share of the classes, in percent with one decimal; none when nothing was attended. */
export function tagSlices(tags: readonly { tagName: string; classesAttended: number }[]): TagSlice[] {
  const sum = tags.reduce((total, tag) => total + Math.max(0, tag.classesAttended), 0);
  if (sum <= 0) return [];
  return tags
    .filter((tag) => tag.classesAttended > 0)
    .map((tag) => ({ ...tag, percentage: round1((tag.classesAttended / sum) * 100) }));
}

export function largestSlice(slices: readonly TagSlice[]): number {
  let index = -1;
  slices.forEach((slice, at) => {
    if (index < 0 || slice.classesAttended > slices[index].classesAttended) index = at;
  });
  return index;
}

export const capitalised = (text: string) => text.charAt(0).toLocaleUpperCase() + text.slice(1);

import { describe, expect, it } from 'vitest';
import {
  chartMaximum,
  computeStreaks,
  formatStat,
  joinMonthlySeries,
  joinWeeklySeries,
  tagSlices,
} from '@/components/attendance/statsMath';
import type { Timeseries, TimeseriesPoint } from '@/services/attendanceTypes';

const NOW = new Date('2027-01-01T00:00:00Z');

/** Weeks of one year from a pattern read oldest first: "1" a week with a class, "0" one without. */
function weeks(year: number, pattern: string): TimeseriesPoint[] {
  return [...pattern].map((mark, index) => ({
    date: `${year}-01-01`,
    year,
    weekNumber: index + 1,
    classesAttended: Number(mark),
    minutesAttended: Number(mark) * 60,
    hoursAttended: Number(mark),
  }));
}

describe('computeStreaks', () => {
  it('leaves out the weeks still to come', () => {
    const points = weeks(2026, '0111' + '000').map((point, index) => ({
      ...point,
      date: new Date(Date.UTC(2026, 0, 1 + index * 7)).toISOString().slice(0, 10),
    }));
    // Today falls in the fourth week: the three weeks after it have not happened yet.
    expect(computeStreaks(points, new Date('2026-01-24T12:00:00Z'))).toEqual({ current: 3, best: 3 });
  });

  it.each([
    ['this week empty after ten full weeks', weeks(2026, '0' + '1'.repeat(10) + '0'), 0, 10],
    ['running now, longer run earlier', weeks(2026, '11110111'), 3, 4],
    ['every week attended', weeks(2026, '11111'), 5, 5],
    ['nothing at all', weeks(2026, '000'), 0, 0],
    ['no weeks', [], 0, 0],
    // Last year's end joins this year's start into one run.
    ['a run across the new year', [...weeks(2025, '0111'), ...weeks(2026, '11')], 5, 5],
  ])('%s', (_case, points, current, best) => {
    // Handed over in any order: the walk sorts newest first itself.
    expect(computeStreaks([...points].reverse(), NOW)).toEqual({ current, best });
    expect(computeStreaks(points, NOW)).toEqual({ current, best });
  });
});

function series(points: TimeseriesPoint[], summary: Partial<Timeseries['summary']>): Timeseries {
  return {
    userId: 1,
    period: 'year',
    dataPoints: points,
    summary: {
      totalClasses: 0,
      totalMinutes: 0,
      totalHours: 0,
      totalWeeks: 0,
      averagePerWeek: 0,
      averageMinutesPerWeek: 0,
      averageHoursPerWeek: 0,
      ...summary,
    },
  };
}

describe('two-year series', () => {
  it('adds both years and averages per week with one decimal', () => {
    const last = series(weeks(2025, '11'), { totalClasses: 4, totalMinutes: 200, totalWeeks: 52 });
    const current = series(weeks(2026, '1'), { totalClasses: 3, totalMinutes: 100, totalWeeks: 50 });
    const joined = joinWeeklySeries(last, current);
    expect(joined.dataPoints.map((point) => point.year)).toEqual([2025, 2025, 2026]);
    expect(joined.summary).toEqual({
      totalClasses: 7,
      totalMinutes: 300,
      totalHours: 5,
      totalWeeks: 102,
      averagePerWeek: 0.1,
      averageMinutesPerWeek: 2.9,
      averageHoursPerWeek: 0,
    });
  });

  it('yields zeros without weeks, and stands in for a missing year', () => {
    expect(joinWeeklySeries(null, null).summary.averagePerWeek).toBe(0);
    const only = joinWeeklySeries(
      undefined,
      series([], { totalClasses: 2, totalMinutes: 90, totalWeeks: 2 }),
    );
    expect(only.summary).toMatchObject({
      totalClasses: 2,
      totalHours: 1.5,
      averagePerWeek: 1,
      averageHoursPerWeek: 0.8,
    });
  });

  it('averages monthly series over the months shown and keeps this year’s weekly averages', () => {
    const months = (year: number, count: number) =>
      weeks(year, '1'.repeat(count)).map((p) => ({ ...p, month: p.weekNumber }));
    const last = series(months(2025, 12), { totalClasses: 20, totalMinutes: 1500, averagePerWeek: 0.4 });
    const current = series(months(2026, 12), { totalClasses: 10, totalMinutes: 600, averagePerWeek: 0.2 });
    expect(joinMonthlySeries(last, current).summary).toMatchObject({
      averagePerMonth: 1.3,
      averageMinutesPerMonth: 87.5,
      averageHoursPerMonth: 1.5,
      averagePerWeek: 0.2,
    });
    expect(joinMonthlySeries(last, null).summary.averagePerWeek).toBe(0.4);
    expect(joinMonthlySeries(null, null).summary.averagePerMonth).toBe(0);
  });
});

describe('figures', () => {
  it.each([
    [3, '3'],
    [2.25, '2.3'],
    [0.04, '0.0'],
    [null, '0'],
    [undefined, '0'],
  ])('formatStat(%j) = %s', (value, text) => expect(formatStat(value)).toBe(text));

  it.each([
    [[], 10],
    [[0, 0], 10],
    [[5], 6],
    [[3, 7], 9],
  ])('chartMaximum(%j) = %i', (values, top) => expect(chartMaximum(values)).toBe(top));

  it('shares tags in percent with one decimal, and none when nothing was attended', () => {
    expect(
      tagSlices([
        { tagName: 'guard', classesAttended: 1 },
        { tagName: 'pass', classesAttended: 2 },
        { tagName: 'none', classesAttended: 0 },
      ]).map((slice) => slice.percentage),
    ).toEqual([33.3, 66.7]);
    expect(tagSlices([{ tagName: 'guard', classesAttended: 0 }])).toEqual([]);
  });
});

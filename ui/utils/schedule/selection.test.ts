import { afterEach, describe, expect, it } from 'vitest';
import { isOccurrence } from '@/utils/recurrence/merge';
import type { Class, RecurrenceRule } from '@/utils/recurrence/types';
import { getEventDate, isContinuation, type DisplayItem } from '@/utils/schedule/eventTimes';
import {
  firstUpcomingIndex,
  selectDayItems,
  selectMonthDays,
  selectWeekDays,
} from '@/utils/schedule/selection';
import { getScheduleWindow, type ScheduleWindow } from '@/utils/schedule/windows';

// The expansion reads the device's zone: each case puts the process in the academy's zone.
const originalZone = process.env.TZ;
afterEach(() => {
  process.env.TZ = originalZone;
});

function windowOf(view: 'day' | 'week' | 'month', anchor: string, timeZone: string): ScheduleWindow {
  process.env.TZ = timeZone;
  const window = getScheduleWindow(view, anchor, timeZone);
  if (!window) throw new Error('no window');
  return window;
}

const rule = (id: number, start: string, byDay: string[], duration = 60): RecurrenceRule => ({
  id,
  academy_id: 1,
  title: `Rule ${id}`,
  frequency: 'weekly',
  interval: 1,
  start_date: start,
  by_day: byDay,
  duration_min: duration,
});

const stored = (id: number, ruleId: number, originalDate: string): Class => ({
  id,
  academy_id: 1,
  title: `Rule ${ruleId}`,
  recurrence_rule_id: ruleId,
  original_date: originalDate,
  duration_min: 60,
});

/** "class 7 00:30Z" or "occ 3 21:00Z" (UTC time of the start), "+" before a continuation. */
function shape(items: DisplayItem[]): string[] {
  return items.map((item) => {
    const time = getEventDate(item).toISOString().slice(11, 16);
    const what = isOccurrence(item) ? `occ ${item.recurrence_rule_id}` : `class ${item.id}`;
    return `${isContinuation(item) ? '+' : ''}${what} ${time}Z`;
  });
}

describe('selectDayItems', () => {
  // A class at 00:30 local lies in the UTC day before in Paris: read by UTC days, its stored
  // class was missed and the rule's occurrence showed in its place.
  it.each([
    [
      'Europe/Paris',
      '2025-03-30',
      rule(1, '2025-03-01T23:30:00.000Z', ['SU']),
      rule(2, '2025-03-02T22:00:00.000Z', ['SU']),
      stored(70, 1, '2025-03-29T23:30:00.000Z'),
      ['class 70 23:30Z', 'occ 2 21:00Z'],
    ],
    [
      'America/New_York',
      '2025-03-09',
      rule(1, '2025-03-02T05:30:00.000Z', ['SU']),
      rule(2, '2025-03-03T04:00:00.000Z', ['SU']),
      stored(70, 2, '2025-03-10T03:00:00.000Z'),
      ['occ 1 05:30Z', 'class 70 03:00Z'],
    ],
  ])(
    'in %s on %s shows the stored 00:30 or 23:00 class once',
    (timeZone, day, early, late, cls, expected) => {
      const window = windowOf('day', day, timeZone);
      expect(shape(selectDayItems(window, [cls], [early, late]))).toEqual(expected);
    },
  );

  it('shows the stored classes alone when there are no rules', () => {
    const window = windowOf('day', '2025-03-30', 'Europe/Paris');
    const classes = [stored(71, 1, '2025-03-30T16:00:00.000Z'), stored(70, 1, '2025-03-29T23:30:00.000Z')];
    expect(shape(selectDayItems(window, classes, []))).toEqual(['class 70 23:30Z', 'class 71 16:00Z']);
  });

  it("starts today's list at the first class not over yet", () => {
    const window = windowOf('day', '2025-01-06', 'Europe/Paris');
    const items = selectDayItems(window, [], [rule(1, '2025-01-06T08:00:00.000Z', ['MO', 'TU'])]).concat(
      selectDayItems(window, [], [rule(2, '2025-01-06T17:00:00.000Z', ['MO'])]),
    );
    expect(firstUpcomingIndex(items, new Date('2025-01-06T09:30:00.000Z'))).toBe(1);
    expect(firstUpcomingIndex(items, new Date('2025-01-06T18:30:00.000Z'))).toBe(2);
  });
});

describe('selectWeekDays', () => {
  it('continues a late class at the top of the next day, within the week only', () => {
    // Saturday 23:00 for 90 minutes, the night Paris goes to summer time; Sunday 00:30 and 23:00.
    const window = windowOf('week', '2025-03-26', 'Europe/Paris');
    const days = selectWeekDays(
      window,
      [stored(70, 2, '2025-03-29T23:30:00.000Z')],
      [
        rule(1, '2025-03-01T22:00:00.000Z', ['SA'], 90),
        rule(2, '2025-03-01T23:30:00.000Z', ['SU']),
        rule(3, '2025-03-02T22:00:00.000Z', ['SU'], 120),
      ],
    );
    expect(days.map((day) => day.day)).toEqual([
      '2025-03-24',
      '2025-03-25',
      '2025-03-26',
      '2025-03-27',
      '2025-03-28',
      '2025-03-29',
      '2025-03-30',
    ]);
    expect(days.slice(0, 5).every((day) => day.items.length === 0)).toBe(true);
    expect(shape(days[5].items)).toEqual(['occ 1 22:00Z']);
    expect(shape(days[6].items)).toEqual(['+occ 1 22:00Z', 'class 70 23:30Z', 'occ 3 21:00Z']);
  });

  it('groups by the days of New York across its change', () => {
    const window = windowOf('week', '2025-03-09', 'America/New_York');
    const days = selectWeekDays(window, [], [rule(1, '2025-03-03T04:00:00.000Z', ['SU', 'MO'])]);
    // 23:00 on Monday 3 March (EST) and on Sunday 9 March (EDT).
    expect(days.map((day) => shape(day.items))).toEqual([
      ['occ 1 04:00Z'],
      [],
      [],
      [],
      [],
      [],
      ['occ 1 03:00Z'],
    ]);
  });
});

describe('selectMonthDays', () => {
  it('fills the Monday-first weeks of the month from the margins, without continuations', () => {
    const window = windowOf('month', '2025-03-14', 'Europe/Paris');
    const days = selectMonthDays(window, [], [rule(1, '2025-01-06T22:00:00.000Z', ['MO'], 120)]);
    expect(days).toHaveLength(42);
    expect([days[0].day, days[41].day]).toEqual(['2025-02-24', '2025-04-06']);
    const withItems = days.filter((day) => day.items.length > 0).map((day) => day.day);
    expect(withItems).toEqual([
      '2025-02-24',
      '2025-03-03',
      '2025-03-10',
      '2025-03-17',
      '2025-03-24',
      '2025-03-31',
    ]);
    expect(days.flatMap((day) => day.items).some(isContinuation)).toBe(false);
  });
});

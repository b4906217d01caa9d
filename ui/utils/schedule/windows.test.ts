import { describe, expect, it } from 'vitest';
import { getScheduleWindow, localDayText, monthGridDays, windowDays } from '@/utils/schedule/windows';

type View = 'day' | 'week' | 'month';

describe('getScheduleWindow', () => {
  // Both spring-forward Sundays are short days: 23 hours between the bounds.
  it.each<[string, View, string, string, string, string, string]>([
    [
      'Europe/Paris',
      'day',
      '2025-03-30',
      '2025-03-30',
      '2025-03-30',
      '2025-03-29T23:00:00.000Z',
      '2025-03-30T21:59:59.999Z',
    ],
    [
      'Europe/Paris',
      'week',
      '2025-03-30',
      '2025-03-24',
      '2025-03-30',
      '2025-03-23T23:00:00.000Z',
      '2025-03-30T21:59:59.999Z',
    ],
    [
      'Europe/Paris',
      'week',
      '2025-03-31',
      '2025-03-31',
      '2025-04-06',
      '2025-03-30T22:00:00.000Z',
      '2025-04-06T21:59:59.999Z',
    ],
    [
      'Europe/Paris',
      'month',
      '2025-03-30',
      '2025-02-22',
      '2025-04-07',
      '2025-02-21T23:00:00.000Z',
      '2025-04-07T21:59:59.999Z',
    ],
    [
      'Europe/Paris',
      'week',
      '2025-03-01',
      '2025-02-24',
      '2025-03-02',
      '2025-02-23T23:00:00.000Z',
      '2025-03-02T22:59:59.999Z',
    ],
    [
      'Europe/Paris',
      'month',
      '2025-12-31',
      '2025-11-24',
      '2026-01-07',
      '2025-11-23T23:00:00.000Z',
      '2026-01-07T22:59:59.999Z',
    ],
    [
      'America/New_York',
      'day',
      '2025-03-09',
      '2025-03-09',
      '2025-03-09',
      '2025-03-09T05:00:00.000Z',
      '2025-03-10T03:59:59.999Z',
    ],
    [
      'America/New_York',
      'week',
      '2025-03-05',
      '2025-03-03',
      '2025-03-09',
      '2025-03-03T05:00:00.000Z',
      '2025-03-10T03:59:59.999Z',
    ],
    [
      'America/New_York',
      'month',
      '2025-03-09',
      '2025-02-22',
      '2025-04-07',
      '2025-02-22T05:00:00.000Z',
      '2025-04-08T03:59:59.999Z',
    ],
    // Santiago skips midnight itself: its day starts at 01:00.
    [
      'America/Santiago',
      'day',
      '2025-09-07',
      '2025-09-07',
      '2025-09-07',
      '2025-09-07T04:00:00.000Z',
      '2025-09-08T02:59:59.999Z',
    ],
    [
      'America/New_York',
      'day',
      '2025-11-02',
      '2025-11-02',
      '2025-11-02',
      '2025-11-02T04:00:00.000Z',
      '2025-11-03T04:59:59.999Z',
    ],
  ])('%s %s of %s reads %s to %s', (timeZone, view, anchor, firstDay, lastDay, from, to) => {
    expect(getScheduleWindow(view, anchor, timeZone)).toEqual({
      view,
      timeZone,
      firstDay,
      lastDay,
      from,
      to,
    });
  });

  // A 00:30 class belongs to its local day even though, east of Greenwich, its instant lies in
  // the UTC day before; a 23:00 class west of Greenwich lies in the UTC day after.
  it.each<[string, string, string, View, string, boolean]>([
    ['Paris 00:30 on the change day', 'Europe/Paris', '2025-03-29T23:30:00Z', 'day', '2025-03-30', true],
    ['Paris 00:30 not in the day before', 'Europe/Paris', '2025-03-29T23:30:00Z', 'day', '2025-03-29', false],
    ['Paris 23:00 on the change day', 'Europe/Paris', '2025-03-30T21:00:00Z', 'day', '2025-03-30', true],
    ['Paris 23:00 not in the day after', 'Europe/Paris', '2025-03-30T21:00:00Z', 'day', '2025-03-31', false],
    ['Paris 00:30 Monday in its week', 'Europe/Paris', '2025-03-23T23:30:00Z', 'week', '2025-03-26', true],
    [
      'Paris 00:30 Monday not in the week before',
      'Europe/Paris',
      '2025-03-23T23:30:00Z',
      'week',
      '2025-03-19',
      false,
    ],
    ['Paris 23:00 Sunday in its week', 'Europe/Paris', '2025-03-30T21:00:00Z', 'week', '2025-03-24', true],
    [
      'Paris 23:00 Sunday not in the next week',
      'Europe/Paris',
      '2025-03-30T21:00:00Z',
      'week',
      '2025-03-31',
      false,
    ],
    [
      'Paris 00:30 on 1 March in February',
      'Europe/Paris',
      '2025-02-28T23:30:00Z',
      'month',
      '2025-02-10',
      true,
    ],
    [
      'Paris 00:30 on 1 March, not on 28 February',
      'Europe/Paris',
      '2025-02-28T23:30:00Z',
      'day',
      '2025-02-28',
      false,
    ],
    ['Paris 00:30 on 1 March', 'Europe/Paris', '2025-02-28T23:30:00Z', 'day', '2025-03-01', true],
    [
      'Paris 00:30 of 8 April past the March margin',
      'Europe/Paris',
      '2025-04-07T22:30:00Z',
      'month',
      '2025-03-15',
      false,
    ],
    [
      'New York 00:30 on the change day',
      'America/New_York',
      '2025-03-09T05:30:00Z',
      'day',
      '2025-03-09',
      true,
    ],
    [
      'New York 00:30 not in the day before',
      'America/New_York',
      '2025-03-09T05:30:00Z',
      'day',
      '2025-03-08',
      false,
    ],
    [
      'New York 23:00 on the change day',
      'America/New_York',
      '2025-03-10T03:00:00Z',
      'day',
      '2025-03-09',
      true,
    ],
    [
      'New York 23:00 not in the day after',
      'America/New_York',
      '2025-03-10T03:00:00Z',
      'day',
      '2025-03-10',
      false,
    ],
    [
      'New York 23:00 Sunday in its week',
      'America/New_York',
      '2025-03-10T03:00:00Z',
      'week',
      '2025-03-03',
      true,
    ],
    [
      'New York 23:00 Sunday not in the next week',
      'America/New_York',
      '2025-03-10T03:00:00Z',
      'week',
      '2025-03-10',
      false,
    ],
    [
      'New York 23:00 on 31 March in March',
      'America/New_York',
      '2025-04-01T03:00:00Z',
      'day',
      '2025-03-31',
      true,
    ],
    [
      'New York 23:00 on 31 March, not on 1 April',
      'America/New_York',
      '2025-04-01T03:00:00Z',
      'day',
      '2025-04-01',
      false,
    ],
    [
      'New York 23:00 on 31 March in the April margin',
      'America/New_York',
      '2025-04-01T03:00:00Z',
      'month',
      '2025-04-20',
      true,
    ],
  ])('%s', (_name, timeZone, instant, view, anchor, inside) => {
    const window = getScheduleWindow(view, anchor, timeZone);
    if (!window) throw new Error('no window');
    const ms = Date.parse(instant);
    expect(ms >= Date.parse(window.from) && ms <= Date.parse(window.to)).toBe(inside);
  });

  it.each([
    ['an unknown zone', 'day', '2025-03-30', 'Mars/Olympus'],
    ['an unreadable anchor', 'week', 'soon', 'Europe/Paris'],
    ['a day that does not exist', 'day', '2025-02-30', 'Europe/Paris'],
  ] as const)('has no window for %s', (_name, view, anchor, timeZone) => {
    expect(getScheduleWindow(view, anchor, timeZone)).toBeNull();
  });
});

describe('the days of a view', () => {
  it('lists a window day by day across a month and a year', () => {
    expect(windowDays({ firstDay: '2025-12-30', lastDay: '2026-01-02' })).toEqual([
      '2025-12-30',
      '2025-12-31',
      '2026-01-01',
      '2026-01-02',
    ]);
  });

  it.each([
    // March 2025 starts on a Saturday and ends on a Monday.
    ['2025-03-17', '2025-02-24', '2025-04-06', 42],
    // February 2021 is exactly four weeks, Monday to Sunday.
    ['2021-02-01', '2021-02-01', '2021-02-28', 28],
    ['2024-02-29', '2024-01-29', '2024-03-03', 35],
  ])('covers the month of %s with Monday-first weeks', (anchor, first, last, length) => {
    const days = monthGridDays(anchor);
    expect([days[0], days[days.length - 1], days.length]).toEqual([first, last, length]);
  });

  it.each([
    ['2025-03-29T23:30:00Z', 'Europe/Paris', '2025-03-30'],
    ['2025-03-29T23:30:00Z', 'America/New_York', '2025-03-29'],
    ['2025-03-10T03:00:00Z', 'America/New_York', '2025-03-09'],
  ])('reads %s in %s as the local day %s', (instant, timeZone, day) => {
    expect(localDayText(new Date(instant), timeZone)).toBe(day);
  });
});

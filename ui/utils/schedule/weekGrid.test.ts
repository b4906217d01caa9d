import { describe, expect, it } from 'vitest';
import {
  dayColumnWidth,
  eventFontSize,
  hourSpan,
  layoutEvents,
  verticalPlacement,
  type TimedSpan,
} from '@/utils/schedule/weekGrid';

/** "09:00-10:30" on 6 January 2025, UTC. */
const at = (text: string): TimedSpan => {
  const [from, to] = text.split('-');
  const ms = (hhmm: string) => Date.parse(`2025-01-06T${hhmm}:00.000Z`);
  return { start: ms(from), end: to === '24:00' ? Date.parse('2025-01-07T00:00:00.000Z') : ms(to) };
};

describe('layoutEvents', () => {
  it.each<[string, string[], [number, number][]]>([
    ['one item', ['09:00-10:00'], [[0, 1]]],
    [
      'items one after the other share a column',
      ['09:00-10:00', '10:00-11:00'],
      [
        [0, 1],
        [0, 1],
      ],
    ],
    [
      'two overlapping items',
      ['09:00-10:30', '10:00-11:00'],
      [
        [0, 2],
        [1, 2],
      ],
    ],
    [
      'a chain overlapping transitively is one cluster',
      ['09:00-10:30', '10:00-11:30', '11:00-12:00'],
      [
        [0, 2],
        [1, 2],
        [0, 2],
      ],
    ],
    [
      'a later cluster starts over with one column',
      ['09:00-10:30', '10:00-11:00', '14:00-15:00'],
      [
        [0, 2],
        [1, 2],
        [0, 1],
      ],
    ],
    [
      'three at once take three columns; a column freed by its earlier item is reused',
      ['09:00-12:00', '09:30-10:00', '09:45-11:00', '10:00-10:30'],
      [
        [0, 3],
        [1, 3],
        [2, 3],
        [1, 3],
      ],
    ],
    [
      'placements follow the input order, not the start order',
      ['10:00-11:00', '09:00-10:30'],
      [
        [1, 2],
        [0, 2],
      ],
    ],
  ])('%s', (_name, items, expected) => {
    expect(layoutEvents(items.map(at)).map((p) => [p.column, p.columns])).toEqual(expected);
  });
});

describe('hourSpan', () => {
  it.each<[string, string[], [number, number]]>([
    ['an empty week shows 6 to 22', [], [6, 22]],
    ['an hour either side of the items', ['08:00-10:00', '17:00-19:00'], [7, 20]],
    ['an end with minutes reaches the next hour', ['08:00-18:15'], [7, 20]],
    ['a short span widens, the smaller half before', ['10:00-11:00'], [8, 14]],
    ['widening stops at midnight and the rest goes after', ['00:30-01:00'], [0, 6]],
    ['widening stops at 24 and the rest goes before', ['22:00-23:00'], [18, 24]],
    ['an end at 23:59 counts as 24', ['20:00-23:59'], [18, 24]],
    ['an end at midnight counts as 24', ['21:00-24:00'], [18, 24]],
  ])('%s', (_name, items, [startHour, endHour]) => {
    expect(hourSpan(items.map(at), 'UTC')).toEqual({ startHour, endHour });
  });

  it('reads the hours in the academy zone', () => {
    // 22:30 to 00:30 in Paris in winter, and its continuation at the top of the next day.
    const evening = {
      start: Date.parse('2025-01-06T21:30:00Z'),
      end: Date.parse('2025-01-06T22:59:59.999Z'),
    };
    const continuation = {
      start: Date.parse('2025-01-06T23:00:00Z'),
      end: Date.parse('2025-01-06T23:30:00Z'),
    };
    expect(hourSpan([evening], 'Europe/Paris')).toEqual({ startHour: 18, endHour: 24 });
    expect(hourSpan([evening, continuation], 'Europe/Paris')).toEqual({ startHour: 0, endHour: 24 });
  });
});

describe('verticalPlacement', () => {
  it('measures from the first hour row, 80 px an hour, clipped to the shown hours', () => {
    const hours = { startHour: 8, endHour: 20 };
    expect(verticalPlacement(at('09:30-11:00'), '2025-01-06', hours, 'UTC')).toEqual({
      top: 120,
      height: 120,
    });
    expect(verticalPlacement(at('19:00-24:00'), '2025-01-06', hours, 'UTC')).toEqual({
      top: 880,
      height: 80,
    });
  });
});

describe('day columns', () => {
  it.each([
    [{ wide: true, availableWidth: 1400, hasCompetition: true, maxColumns: 3 }, 200],
    [{ wide: false, availableWidth: 375, hasCompetition: false, maxColumns: 1 }, 130],
    [{ wide: false, availableWidth: 375, hasCompetition: true, maxColumns: 2 }, 180],
    [{ wide: false, availableWidth: 375, hasCompetition: false, maxColumns: 0 }, 130],
  ])('%o is %i px wide', (options, width) => {
    expect(dayColumnWidth(options)).toBe(width);
  });

  it.each([
    [1, 12],
    [2, 11],
    [3, 11],
    [4, 10],
  ])('%i columns use %i px type', (columns, size) => {
    expect(eventFontSize(columns)).toBe(size);
  });
});

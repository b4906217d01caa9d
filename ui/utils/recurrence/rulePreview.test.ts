import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  firstOccurrenceByDay,
  previewOccurrences,
  previewTitle,
  previewWeekStart,
  type RuleDraft,
} from '@/utils/recurrence/rulePreview';
import type { Occurrence } from '@/utils/recurrence/types';
import { monthGridDays } from '@/utils/schedule/windows';

const originalZone = process.env.TZ;
beforeAll(() => {
  process.env.TZ = 'Europe/Paris';
});
afterAll(() => {
  process.env.TZ = originalZone;
});

// 10:00 in Paris on 1 January 2025.
const daily: RuleDraft = {
  title: 'Jiu-jitsu',
  frequency: 'daily',
  interval: 1,
  start_date: '2025-01-01T09:00:00.000Z',
  duration_min: 90,
};
const days = (list: Occurrence[]) => list.map((o) => o.occurrenceKey.slice(-10));

describe('previewOccurrences', () => {
  it.each<[string, Partial<RuleDraft>, string, number, string | null, string | null]>([
    ['the start month reaches six months after the start', {}, '2025-01-15', 182, '2025-01-01', '2025-07-01'],
    ['a later month reaches two months after it', {}, '2025-10-15', 99, '2025-09-24', '2025-12-31'],
    ['a count still counts from the start', { count: 40 }, '2025-02-10', 16, '2025-01-25', '2025-02-09'],
    ['a count used up before the month', { count: 10 }, '2025-03-10', 0, null, null],
    ['an unreadable start', { start_date: 'tomorrow' }, '2025-01-15', 0, null, null],
  ])('%s', (_name, change, shown, length, first, last) => {
    const occurrences = previewOccurrences({ ...daily, ...change }, new Date(`${shown}T12:00:00`));
    const list = days(occurrences);
    expect([list.length, list[0] ?? null, list[list.length - 1] ?? null]).toEqual([length, first, last]);
  });

  it('treats the draft as a rule without an id', () => {
    const [first] = previewOccurrences(daily, new Date('2025-01-15T12:00:00'));
    expect(first).toMatchObject({ occurrenceKey: 'rule_0_2025-01-01', title: 'Jiu-jitsu', duration_min: 90 });
  });
});

describe('the preview calendar', () => {
  it('keeps the first class of each day', () => {
    const [a, b] = previewOccurrences(daily, new Date('2025-01-15T12:00:00'));
    const earlier = { ...b, start_date: '2025-01-02T07:00:00.000Z' };
    const byDay = firstOccurrenceByDay([a, b, earlier]);
    expect([...byDay.keys()]).toEqual(['2025-01-01', '2025-01-02']);
    expect(byDay.get('2025-01-02')).toBe(earlier);
  });

  it.each([
    ['Jiu-jitsu', 'Jiu-ji...'],
    ['Judo', 'Judo'],
    ['No-Gi!', 'No-Gi!'],
  ])('cuts the title %s to %s', (title, shown) => {
    expect(previewTitle(title)).toBe(shown);
  });

  it.each([
    ['en', 0, '2025-02-23', '2025-04-05'],
    ['en-GB', 0, '2025-02-23', '2025-04-05'],
    ['fr', 1, '2025-02-24', '2025-04-06'],
    ['es', 1, '2025-02-24', '2025-04-06'],
  ] as const)('in %s starts weeks on day %s of the week', (language, weekStart, first, last) => {
    expect(previewWeekStart(language)).toBe(weekStart);
    const grid = monthGridDays('2025-03-10', previewWeekStart(language));
    expect([grid[0], grid[grid.length - 1], grid.length]).toEqual([first, last, 42]);
  });
});

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { RRule, Weekday as RRuleWeekday } from 'rrule';
import { expandRecurrenceRule, WEEKDAYS } from '@/utils/recurrence/expand';
import type { RecurrenceRule } from '@/utils/recurrence/types';

// Generated rules checked against the `rrule` package, an independent implementation of the same
// iCalendar semantics. Class times stay clear of the night so no daylight-saving gap is involved
// (the case table covers those).

const FREQ = {
  daily: RRule.DAILY,
  weekly: RRule.WEEKLY,
  monthly: RRule.MONTHLY,
  yearly: RRule.YEARLY,
} as const;

function random(seed: number) {
  let state = seed;
  return (below: number) => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state % below;
  };
}

/** rrule reads and writes wall-clock times as if they were UTC. */
const floating = (d: Date) =>
  new Date(
    Date.UTC(d.getFullYear(), d.getMonth(), d.getDate(), d.getHours(), d.getMinutes(), d.getSeconds()),
  );
const fromFloating = (d: Date) =>
  new Date(
    d.getUTCFullYear(),
    d.getUTCMonth(),
    d.getUTCDate(),
    d.getUTCHours(),
    d.getUTCMinutes(),
    d.getUTCSeconds(),
  );

const originalZone = process.env.TZ;
beforeAll(() => {
  process.env.TZ = 'Europe/Paris';
});
afterAll(() => {
  process.env.TZ = originalZone;
});

describe('expandRecurrenceRule against rrule', () => {
  it('gives the same classes for 400 generated rules', () => {
    const next = random(20251216);
    const frequencies = Object.keys(FREQ) as (keyof typeof FREQ)[];
    let compared = 0;
    for (let i = 0; i < 400; i++) {
      const frequency = frequencies[next(4)];
      const start = new Date(2023 + next(3), next(12), 1 + next(31), 6 + next(16), next(4) * 15);
      const byDay = WEEKDAYS.filter(() => next(3) === 0);
      const count = next(3) === 0 ? 1 + next(60) : null;
      const until =
        next(3) === 0 ? new Date(start.getTime() + next(900) * 86_400_000 + next(86_400_000)) : null;
      const windowStart = new Date(start.getTime() + (next(700) - 100) * 86_400_000 + next(86_400_000));
      const windowEnd = new Date(windowStart.getTime() + next(400) * 86_400_000);
      const rule: RecurrenceRule = {
        id: i,
        academy_id: 1,
        title: 'Judo',
        frequency,
        interval: 1 + next(4),
        start_date: start.toISOString(),
        by_day: byDay,
        count,
        until: until?.toISOString() ?? null,
      };

      const reference = new RRule({
        freq: FREQ[frequency],
        interval: rule.interval,
        wkst: RRule.MO,
        dtstart: floating(start),
        byweekday: byDay.length > 0 ? byDay.map((d) => RRuleWeekday.fromStr(d)) : null,
        count,
        until: until ? floating(until) : null,
      })
        .between(floating(windowStart), floating(windowEnd), true)
        .map((d) => fromFloating(d).toISOString());
      const ours = expandRecurrenceRule(rule, windowStart, windowEnd).map((o) => o.start_date);
      expect(ours, JSON.stringify({ rule, windowStart, windowEnd })).toEqual(reference);
      compared += ours.length;
    }
    // The generated windows must hold classes for the comparison to mean anything.
    expect(compared).toBeGreaterThan(5000);
  });
});

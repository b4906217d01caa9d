import { readFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, describe, expect, it } from 'vitest';
import { expandRecurrenceRule, readByDay } from '@/utils/recurrence/expand';
import type { RecurrenceRule } from '@/utils/recurrence/types';

// The service's engine runs the same table (service/tests/recurrence_test.cpp): both must agree.
interface ExpansionCase {
  name: string;
  timeZone: string;
  rule: {
    frequency: string;
    interval: number;
    start: string;
    by_day?: string[];
    until?: string;
    count?: number;
  };
  window: { start: string; end: string };
  expected: string[];
  expectedUtc?: string[];
}

const table = JSON.parse(
  readFileSync(
    resolve(dirname(fileURLToPath(import.meta.url)), '../../../service/tests/fixtures/recurrence_cases.json'),
    'utf8',
  ),
) as { cases: ExpansionCase[] };

/** A wall-clock "yyyy-MM-ddTHH:mm:ss" read in the process's current time zone. */
function local(text: string): Date {
  const [date, time] = text.split('T');
  const [year, month, day] = date.split('-').map(Number);
  const [hour, minute, second] = time.split(':').map(Number);
  return new Date(year, month - 1, day, hour, minute, second);
}

const pad = (n: number) => String(n).padStart(2, '0');
const wallClock = (d: Date) =>
  `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}T${pad(d.getHours())}:${pad(d.getMinutes())}:${pad(d.getSeconds())}`;

const originalZone = process.env.TZ;
afterAll(() => {
  process.env.TZ = originalZone;
});

describe('expandRecurrenceRule on the shared case table', () => {
  it.each(table.cases.map((c) => [c.name, c] as const))('%s', (_name, c) => {
    process.env.TZ = c.timeZone;
    const rule: RecurrenceRule = {
      id: 7,
      academy_id: 3,
      title: 'Jiu-jitsu',
      frequency: c.rule.frequency,
      interval: c.rule.interval,
      start_date: local(c.rule.start).toISOString(),
      by_day: c.rule.by_day,
      until: c.rule.until ? local(c.rule.until).toISOString() : null,
      count: c.rule.count ?? null,
      duration_min: 90,
    };
    const occurrences = expandRecurrenceRule(rule, local(c.window.start), local(c.window.end));
    expect(occurrences.map((o) => wallClock(new Date(o.start_date)))).toEqual(c.expected);
    if (c.expectedUtc) {
      expect(occurrences.map((o) => new Date(o.start_date).toISOString().replace('.000Z', 'Z'))).toEqual(
        c.expectedUtc,
      );
    }
    for (const o of occurrences) {
      expect(new Date(o.end_date).getTime() - new Date(o.start_date).getTime()).toBe(90 * 60_000);
      expect(o.occurrenceKey).toBe(`rule_7_${wallClock(new Date(o.start_date)).slice(0, 10)}`);
    }
  });
});

describe('expandRecurrenceRule on rules it cannot read', () => {
  const base: RecurrenceRule = {
    id: 1,
    academy_id: 1,
    title: '',
    frequency: 'weekly',
    interval: 1,
    start_date: '2025-01-06T18:00:00.000Z',
    by_day: '["MO"]',
  };
  const window = [new Date('2025-01-01T00:00:00Z'), new Date('2025-01-31T23:59:59Z')] as const;

  it('reads weekdays sent as JSON text, and fills the default title and length', () => {
    const [first] = expandRecurrenceRule(base, ...window);
    expect(first.title).toBe('Cours');
    expect(first.duration_min).toBe(60);
    expect(expandRecurrenceRule(base, ...window)).toHaveLength(4);
  });

  it.each<[string, Partial<RecurrenceRule>]>([
    ['an unknown frequency', { frequency: 'hourly' }],
    ['a negative interval', { interval: -1 }],
    ['an unreadable start', { start_date: 'soon' }],
    ['an unreadable until', { until: 'later' }],
    ['a negative count', { count: -3 }],
  ])('yields nothing for %s', (_what, change) => {
    expect(expandRecurrenceRule({ ...base, ...change }, ...window)).toEqual([]);
  });

  it('keeps weekdays in Monday-first order and drops unknown codes and unreadable texts', () => {
    expect(readByDay(['SU', 'XX', 'MO', 'TH'])).toEqual(['MO', 'TH', 'SU']);
    expect(readByDay('["FR","TU"]')).toEqual(['TU', 'FR']);
    expect(readByDay('[MO')).toEqual([]);
    expect(readByDay(null)).toEqual([]);
  });
});

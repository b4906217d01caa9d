// What the UI benchmarks share: an academy's weekly rules, the stored classes of a window built
// from them, and timing with its printed forms.
import { expandRecurrenceRule } from "@/utils/recurrence";
import type { Class, RecurrenceRule } from "@/utils/recurrence";

const DAYS = ["MO", "TU", "WE", "TH", "FR", "SA", "SU"] as const;

export interface RuleShape {
  /** The week of the first rule's start; rule i starts i % 7 days later. */
  firstDay: Date;
  /** Rules start over this many weeks (1: all in the first week). */
  spreadWeeks?: number;
  /** The hour rule i starts at. */
  hour?: (i: number) => number;
  /** Fields added to rule i. */
  extra?: (i: number) => Partial<RecurrenceRule>;
}

/** `count` weekly rules on three weekdays each, of 60, 90 or 120 minutes. */
export function weeklyRules(
  count: number,
  {
    firstDay,
    spreadWeeks = 1,
    hour = (i) => 6 + (i % 15),
    extra = () => ({}),
  }: RuleShape,
): RecurrenceRule[] {
  return Array.from({ length: count }, (_, i) => {
    const start = new Date(firstDay);
    start.setDate(start.getDate() + 7 * (i % spreadWeeks) + (i % 7));
    start.setHours(hour(i), (i % 4) * 15, 0, 0);
    return {
      id: i + 1,
      academy_id: 1,
      title: `Class ${i + 1}`,
      frequency: "weekly",
      interval: 1,
      start_date: start.toISOString(),
      by_day: [DAYS[i % 7], DAYS[(i + 2) % 7], DAYS[(i + 4) % 7]],
      duration_min: 60 + (i % 3) * 30,
      ...extra(i),
    };
  });
}

export const expand = (rules: RecurrenceRule[], from: Date, to: Date) =>
  rules.flatMap((rule) => expandRecurrenceRule(rule, from, to));

/**
 * A third of the window's occurrences stored, some of those moved a day on or cancelled, and ten
 * manual classes `manualEveryDays` apart from the window's start.
 */
export function storedClasses(
  rules: RecurrenceRule[],
  from: Date,
  to: Date,
  manualEveryDays = 2.5,
): Class[] {
  const classes: Class[] = [];
  let id = 1;
  expand(rules, from, to).forEach((occurrence, i) => {
    if (i % 3 !== 0) return;
    const cls: Class = {
      id: id++,
      academy_id: 1,
      title: occurrence.title,
      recurrence_rule_id: occurrence.recurrence_rule_id,
      original_date: occurrence.start_date,
      duration_min: occurrence.duration_min,
      status: "normal",
    };
    if (i % 15 === 0) {
      cls.status = "moved";
      cls.actual_date = new Date(
        Date.parse(occurrence.start_date) + 26 * 3_600_000,
      ).toISOString();
    } else if (i % 21 === 0) cls.status = "canceled";
    classes.push(cls);
  });
  for (let i = 0; i < 10; i++)
    classes.push({
      id: id++,
      academy_id: 1,
      title: `Open mat ${i}`,
      recurrence_rule_id: null,
      original_date: new Date(
        from.getTime() + i * manualEveryDays * 86_400_000,
      ).toISOString(),
    });
  return classes;
}

export interface Timing {
  min: number;
  median: number;
}

/** Fastest and median milliseconds per call of `work` over `runs` calls, after warming up. */
export function time(work: () => unknown, runs: number): Timing {
  for (let i = 0; i < 5; i++) work();
  const samples: number[] = [];
  for (let i = 0; i < runs; i++) {
    const t0 = performance.now();
    work();
    samples.push(performance.now() - t0);
  }
  samples.sort((a, b) => a - b);
  return { min: samples[0], median: samples[Math.floor(runs / 2)] };
}

export const ms = (t: Timing, digits = 3) =>
  `min ${t.min.toFixed(digits)} ms, median ${t.median.toFixed(digits)} ms`;

export const ratio = (slow: Timing, fast: Timing) =>
  `${(slow.min / fast.min).toFixed(1)}x (min), ${(slow.median / fast.median).toFixed(1)}x (median)`;

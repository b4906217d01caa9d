// Client recurrence engine against the `rrule` package, in the same process and run.
//
// 1. Expansion: 100 weekly rules on 3 weekdays each, one year's window (about 11,700 classes).
//    Baseline: rrule's `between` for the same rules, its floating dates turned into local instants
//    (the form a schedule needs; the engine additionally builds each Occurrence record). Both
//    results are compared instant by instant before anything is timed.
// 2. Merge: one month of an academy with 30 rules and some stored, moved and cancelled classes;
//    baseline: the expansion of that month alone.
import { RRule, Weekday as RRuleWeekday } from "rrule";
import {
  expandRecurrenceRule,
  mergeOccurrencesWithClasses,
} from "@/utils/recurrence";
import type { Class, RecurrenceRule } from "@/utils/recurrence";

const DAYS = ["MO", "TU", "WE", "TH", "FR", "SA", "SU"] as const;

function weeklyRules(
  count: number,
  firstDay: Date,
  spreadWeeks: number,
): RecurrenceRule[] {
  return Array.from({ length: count }, (_, i) => {
    const start = new Date(firstDay);
    start.setDate(start.getDate() + 7 * (i % spreadWeeks) + (i % 7));
    start.setHours(6 + (i % 15), (i % 4) * 15, 0, 0);
    const days = [DAYS[i % 7], DAYS[(i + 2) % 7], DAYS[(i + 4) % 7]];
    return {
      id: i + 1,
      academy_id: 1,
      title: `Class ${i + 1}`,
      frequency: "weekly",
      interval: 1,
      start_date: start.toISOString(),
      by_day: days,
      duration_min: 60 + (i % 3) * 30,
    };
  });
}

/** rrule reads and writes wall-clock times as if they were UTC; a schedule needs real instants. */
function rruleOf(rule: RecurrenceRule): RRule {
  const start = new Date(rule.start_date);
  const floating = new Date(
    Date.UTC(
      start.getFullYear(),
      start.getMonth(),
      start.getDate(),
      start.getHours(),
      start.getMinutes(),
    ),
  );
  return new RRule({
    freq: RRule.WEEKLY,
    interval: rule.interval,
    wkst: RRule.MO,
    byweekday: (rule.by_day as string[]).map((d) =>
      RRuleWeekday.fromStr(d as "MO"),
    ),
    dtstart: floating,
  });
}

const floatingOf = (d: Date) =>
  new Date(
    Date.UTC(
      d.getFullYear(),
      d.getMonth(),
      d.getDate(),
      d.getHours(),
      d.getMinutes(),
      d.getSeconds(),
    ),
  );

function rruleExpand(rules: RecurrenceRule[], from: Date, to: Date): Date[][] {
  const fromFloating = floatingOf(from);
  const toFloating = floatingOf(to);
  return rules.map((rule) =>
    rruleOf(rule)
      .between(fromFloating, toFloating, true)
      .map(
        (d) =>
          new Date(
            d.getUTCFullYear(),
            d.getUTCMonth(),
            d.getUTCDate(),
            d.getUTCHours(),
            d.getUTCMinutes(),
          ),
      ),
  );
}

function engineExpand(rules: RecurrenceRule[], from: Date, to: Date) {
  return rules.map((rule) => expandRecurrenceRule(rule, from, to));
}

interface Timing {
  min: number;
  median: number;
}

/** Fastest and median milliseconds per call of `work` over `runs` calls, after warming up. */
function time(work: () => unknown, runs: number): Timing {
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

const ms = (t: Timing, digits = 2) =>
  `min ${t.min.toFixed(digits)} ms, median ${t.median.toFixed(digits)} ms`;
const ratio = (slow: Timing, fast: Timing) =>
  `${(slow.min / fast.min).toFixed(1)}x (min), ${(slow.median / fast.median).toFixed(1)}x (median)`;

function storedClassesOf(
  rules: RecurrenceRule[],
  from: Date,
  to: Date,
): Class[] {
  const classes: Class[] = [];
  let id = 1;
  engineExpand(rules, from, to)
    .flat()
    .forEach((occurrence, i) => {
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
          new Date(occurrence.start_date).getTime() + 26 * 3_600_000,
        ).toISOString();
      } else if (i % 21 === 0) {
        cls.status = "canceled";
      }
      classes.push(cls);
    });
  for (let i = 0; i < 10; i++) {
    classes.push({
      id: id++,
      academy_id: 1,
      title: `Open mat ${i}`,
      recurrence_rule_id: null,
      original_date: new Date(
        from.getTime() + i * 2.5 * 86_400_000,
      ).toISOString(),
    });
  }
  return classes;
}

export function main() {
  const zone = Intl.DateTimeFormat().resolvedOptions().timeZone;
  const yearStart = new Date(2025, 0, 1, 0, 0, 0);
  const yearEnd = new Date(2025, 11, 31, 23, 59, 59);
  const rules = weeklyRules(100, new Date(2025, 0, 6), 26);

  const ours = engineExpand(rules, yearStart, yearEnd);
  const theirs = rruleExpand(rules, yearStart, yearEnd);
  const total = ours.reduce((n, list) => n + list.length, 0);
  ours.forEach((list, i) => {
    const a = list.map((o) => new Date(o.start_date).getTime()).join();
    const b = theirs[i].map((d) => d.getTime()).join();
    if (a !== b)
      throw new Error(`rule ${rules[i].id}: the engine and rrule disagree`);
  });

  const runs = 60;
  const engine = time(() => engineExpand(rules, yearStart, yearEnd), runs);
  const baseline = time(() => rruleExpand(rules, yearStart, yearEnd), runs);
  console.log(`time zone ${zone}, node ${process.version}, ${runs} runs each`);
  console.log(
    `expansion: 100 weekly rules x 3 days over 2025: ${total} occurrences (identical instants in both)`,
  );
  console.log(`  engine (Occurrence records) : ${ms(engine)}`);
  console.log(`  rrule between + local dates : ${ms(baseline)}`);
  console.log(`  rrule / engine              : ${ratio(baseline, engine)}`);

  const monthStart = new Date(2025, 2, 1, 0, 0, 0);
  const monthEnd = new Date(2025, 2, 31, 23, 59, 59, 999);
  const academy = weeklyRules(30, new Date(2025, 0, 6), 1);
  const classes = storedClassesOf(academy, monthStart, monthEnd);
  const occurrences = engineExpand(academy, monthStart, monthEnd).flat();
  const merged = mergeOccurrencesWithClasses(occurrences, classes);
  const expansion = time(
    () => engineExpand(academy, monthStart, monthEnd).flat(),
    200,
  );
  const merge = time(
    () => mergeOccurrencesWithClasses(occurrences, classes),
    200,
  );
  console.log(
    `merge: March 2025, 30 rules, ${occurrences.length} occurrences, ${classes.length} stored classes ` +
      `(moved, cancelled, manual among them) -> ${merged.length} items, 200 runs each`,
  );
  console.log(`  expansion of the month      : ${ms(expansion, 3)}`);
  console.log(`  merge                       : ${ms(merge, 3)}`);
  console.log(`  merge / expansion           : ${ratio(merge, expansion)}`);
}

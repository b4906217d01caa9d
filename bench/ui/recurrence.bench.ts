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
import type { RecurrenceRule } from "@/utils/recurrence";
import { ms, ratio, storedClasses, time, weeklyRules } from "./fixtures";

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

export function main() {
  const zone = Intl.DateTimeFormat().resolvedOptions().timeZone;
  const yearStart = new Date(2025, 0, 1, 0, 0, 0);
  const yearEnd = new Date(2025, 11, 31, 23, 59, 59);
  const rules = weeklyRules(100, {
    firstDay: new Date(2025, 0, 6),
    spreadWeeks: 26,
  });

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
  console.log(`  engine (Occurrence records) : ${ms(engine, 2)}`);
  console.log(`  rrule between + local dates : ${ms(baseline, 2)}`);
  console.log(`  rrule / engine              : ${ratio(baseline, engine)}`);

  const monthStart = new Date(2025, 2, 1, 0, 0, 0);
  const monthEnd = new Date(2025, 2, 31, 23, 59, 59, 999);
  const academy = weeklyRules(30, { firstDay: new Date(2025, 0, 6) });
  const classes = storedClasses(academy, monthStart, monthEnd);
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

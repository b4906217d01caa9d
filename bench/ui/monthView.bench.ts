// The month view's data over March 2025 and its week of margin on each side, for an academy with
// 30 weekly rules: the rules expanded over the window, merged with the stored classes (a third of
// them, some moved or cancelled, some manual) and grouped into the grid's days. Baseline: the
// expansion of the same window alone, measured in the same run.
import type { RecurrenceRule } from "@/services/classTypes";
import { expandRecurrenceRule } from "@/utils/recurrence";
import type { Class } from "@/utils/recurrence";
import { mergeWindow, selectMonthDays } from "@/utils/schedule/selection";
import { getScheduleWindow } from "@/utils/schedule/windows";

const DAYS = ["MO", "TU", "WE", "TH", "FR", "SA", "SU"] as const;

function academyRules(): RecurrenceRule[] {
  return Array.from({ length: 30 }, (_, i) => {
    const start = new Date(2025, 0, 6 + (i % 7));
    // Some rules start late enough to run past midnight.
    start.setHours(6 + ((i * 5) % 18), (i % 4) * 15, 0, 0);
    return {
      id: i + 1,
      academy_id: 1,
      title: `Class ${i + 1}`,
      frequency: "weekly",
      interval: 1,
      start_date: start.toISOString(),
      by_day: [DAYS[i % 7], DAYS[(i + 2) % 7], DAYS[(i + 4) % 7]],
      duration_min: 60 + (i % 3) * 30,
    };
  });
}

const expand = (rules: RecurrenceRule[], from: Date, to: Date) =>
  rules.flatMap((rule) => expandRecurrenceRule(rule, from, to));

function storedClasses(rules: RecurrenceRule[], from: Date, to: Date): Class[] {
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
      cls.actual_date = new Date(Date.parse(occurrence.start_date) + 26 * 3_600_000).toISOString();
    } else if (i % 21 === 0) cls.status = "canceled";
    classes.push(cls);
  });
  for (let i = 0; i < 10; i++)
    classes.push({
      id: id++,
      academy_id: 1,
      title: `Open mat ${i}`,
      recurrence_rule_id: null,
      original_date: new Date(from.getTime() + i * 4 * 86_400_000).toISOString(),
    });
  return classes;
}

interface Timing {
  min: number;
  median: number;
}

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

const ms = (t: Timing) => `min ${t.min.toFixed(3)} ms, median ${t.median.toFixed(3)} ms`;
const ratio = (slow: Timing, fast: Timing) =>
  `${(slow.min / fast.min).toFixed(1)}x (min), ${(slow.median / fast.median).toFixed(1)}x (median)`;

export function main() {
  const zone = Intl.DateTimeFormat().resolvedOptions().timeZone;
  const window = getScheduleWindow("month", "2025-03-14", zone);
  if (!window) throw new Error(`no window in ${zone}`);
  const from = new Date(window.from);
  const to = new Date(window.to);
  const rules = academyRules();
  const stored = storedClasses(rules, from, to);
  const now = new Date(2025, 2, 14, 8, 0);
  const days = selectMonthDays(window, stored, rules, now);
  const runs = 200;
  const expansion = time(() => expand(rules, from, to), runs);
  const merged = time(() => mergeWindow(window, stored, rules), runs);
  const month = time(() => selectMonthDays(window, stored, rules, now), runs);
  console.log(`time zone ${zone}, node ${process.version}, ${runs} runs each`);
  console.log(
    `month view: ${window.firstDay} to ${window.lastDay}, 30 rules, ${stored.length} stored classes -> ` +
      `${days.length} grid days, ${days.reduce((n, d) => n + d.items.length, 0)} items`,
  );
  console.log(`  expansion of the window        : ${ms(expansion)}`);
  console.log(`  expansion + merge              : ${ms(merged)}`);
  console.log(`  month view (expand, merge, group): ${ms(month)}`);
  console.log(`  expansion + merge / expansion  : ${ratio(merged, expansion)}`);
  console.log(`  month view / expansion         : ${ratio(month, expansion)}`);
}

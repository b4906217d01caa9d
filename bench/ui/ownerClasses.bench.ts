// The owner's class list over one month of an academy with 30 weekly rules: the rules expanded
// over the month, merged with the stored classes (some moved or cancelled, some manual), then
// filtered and sorted as the list shows them. Baseline: the expansion of the same month alone,
// measured in the same run.
import { ownerTimetable } from "@/components/classes/ownerTimetable";
import type { RecurrenceRule } from "@/services/classTypes";
import { expandRecurrenceRule } from "@/utils/recurrence";
import type { Class } from "@/utils/recurrence";

const DAYS = ["MO", "TU", "WE", "TH", "FR", "SA", "SU"] as const;

function academyRules(): RecurrenceRule[] {
  return Array.from({ length: 30 }, (_, i) => {
    const start = new Date(2025, 0, 6 + (i % 7));
    start.setHours(6 + (i % 15), (i % 4) * 15, 0, 0);
    return {
      id: i + 1,
      academy_id: 1,
      title: `Class ${i + 1}`,
      frequency: "weekly",
      interval: 1,
      start_date: start.toISOString(),
      by_day: [DAYS[i % 7], DAYS[(i + 2) % 7], DAYS[(i + 4) % 7]],
      duration_min: 60 + (i % 3) * 30,
      sport_id: (i % 2) + 1,
    };
  });
}

const expand = (rules: RecurrenceRule[], from: Date, to: Date) =>
  rules.flatMap((rule) => expandRecurrenceRule(rule, from, to));

/** A third of the month's classes stored; some of those moved a day on or cancelled; ten manual. */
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
        from.getTime() + i * 2.5 * 86_400_000,
      ).toISOString(),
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

const ms = (t: Timing) =>
  `min ${t.min.toFixed(3)} ms, median ${t.median.toFixed(3)} ms`;
const ratio = (slow: Timing, fast: Timing) =>
  `${(slow.min / fast.min).toFixed(1)}x (min), ${(slow.median / fast.median).toFixed(1)}x (median)`;

export function main() {
  const zone = Intl.DateTimeFormat().resolvedOptions().timeZone;
  const monthStart = new Date(2025, 2, 1, 0, 0, 0);
  const monthEnd = new Date(2025, 2, 31, 23, 59, 59, 999);
  const rules = academyRules();
  const stored = storedClasses(rules, monthStart, monthEnd);
  const filters = {
    search: "",
    status: "all" as const,
    startDate: "2025-03-01T00:00:00.000Z",
    endDate: "2025-03-31T00:00:00.000Z",
  };
  const now = new Date(2025, 2, 1, 8, 0);
  const list = ownerTimetable(rules, stored, filters, "date-asc", now, zone);
  const runs = 200;
  const expansion = time(() => expand(rules, monthStart, monthEnd), runs);
  const ownerList = time(
    () => ownerTimetable(rules, stored, filters, "date-asc", now, zone),
    runs,
  );
  const searched = time(
    () =>
      ownerTimetable(
        rules,
        stored,
        { ...filters, search: "class 1", status: "moved" },
        "title-asc",
        now,
        zone,
      ),
    runs,
  );
  console.log(`time zone ${zone}, node ${process.version}, ${runs} runs each`);
  console.log(
    `owner list: March 2025, 30 rules, ${stored.length} stored classes -> ${list.rows.length} lines ` +
      `(${list.counts.moved} moved, ${list.counts.canceled} canceled)`,
  );
  console.log(`  expansion of the month          : ${ms(expansion)}`);
  console.log(`  owner list (expand, merge, sort) : ${ms(ownerList)}`);
  console.log(`  owner list, search + status      : ${ms(searched)}`);
  console.log(
    `  owner list / expansion           : ${ratio(ownerList, expansion)}`,
  );
}

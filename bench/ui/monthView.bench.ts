// The month view's data over March 2025 and its week of margin on each side, for an academy with
// 30 weekly rules: the rules expanded over the window, merged with the stored classes (a third of
// them, some moved or cancelled, some manual) and grouped into the grid's days. Baseline: the
// expansion of the same window alone, measured in the same run.
import { mergeWindow, selectMonthDays } from "@/utils/schedule/selection";
import { getScheduleWindow } from "@/utils/schedule/windows";
import {
  expand,
  ms,
  ratio,
  storedClasses,
  time,
  weeklyRules,
} from "./fixtures";

// Some rules start late enough to run past midnight.
const academyRules = () =>
  weeklyRules(30, {
    firstDay: new Date(2025, 0, 6),
    hour: (i) => 6 + ((i * 5) % 18),
  });

export function main() {
  const zone = Intl.DateTimeFormat().resolvedOptions().timeZone;
  const window = getScheduleWindow("month", "2025-03-14", zone);
  if (!window) throw new Error(`no window in ${zone}`);
  const from = new Date(window.from);
  const to = new Date(window.to);
  const rules = academyRules();
  const stored = storedClasses(rules, from, to, 4);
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

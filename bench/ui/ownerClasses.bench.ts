// The owner's class list over one month of an academy with 30 weekly rules: the rules expanded
// over the month, merged with the stored classes (some moved or cancelled, some manual), then
// filtered and sorted as the list shows them. Baseline: the expansion of the same month alone,
// measured in the same run.
import { ownerTimetable } from "@/components/classes/ownerTimetable";
import {
  expand,
  ms,
  ratio,
  storedClasses,
  time,
  weeklyRules,
} from "./fixtures";

const academyRules = () =>
  weeklyRules(30, {
    firstDay: new Date(2025, 0, 6),
    extra: (i) => ({ sport_id: (i % 2) + 1 }),
  });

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

import { readByDay, WEEKDAYS } from '@/utils/recurrence/expand';
import { DEFAULT_RULE_DURATION_MIN, isRuleActive } from '@/utils/recurrence/texts';
import type { RecurrenceRule } from '@/utils/recurrence/types';
import { deviceTimeZone, wallClockIn } from '@/utils/schedule/zoneTime';

const DAY_MS = 86_400_000;
const frenchCollator = new Intl.Collator('fr');

export type RuleTableColumn =
  'title' | 'sport' | 'recurrence' | 'time' | 'duration' | 'professor' | 'address' | 'status';

export interface RuleTableSort {
  column: RuleTableColumn;
  direction: 'asc' | 'desc';
}

type Compare = (a: RecurrenceRule, b: RecurrenceRule) => number;

/** Index of the rule's first weekday, Monday first; a rule without days after Sunday. */
function firstWeekday(rule: RecurrenceRule): number {
  const [first] = readByDay(rule.by_day);
  return first ? WEEKDAYS.indexOf(first) : WEEKDAYS.length;
}

/** The local time of day of the rule's classes; an unreadable start after every time. */
function timeOfDay(rule: RecurrenceRule, timeZone: string): number {
  const ms = Date.parse(rule.start_date);
  if (Number.isNaN(ms)) return DAY_MS;
  const wallClock = wallClockIn(ms, timeZone);
  return wallClock - Math.floor(wallClock / DAY_MS) * DAY_MS;
}

/** The professor as the rules list names him. */
export function ruleProfessorName(rule: RecurrenceRule): string {
  const professor = rule.professor;
  if (!professor) return '';
  return professor.name?.trim() || `${professor.firstName ?? ''} ${professor.lastName ?? ''}`.trim();
}

const byText =
  (read: (rule: RecurrenceRule) => string | null | undefined): Compare =>
  (a, b) =>
    frenchCollator.compare(read(a) ?? '', read(b) ?? '');

const byNumber =
  (read: (rule: RecurrenceRule) => number): Compare =>
  (a, b) =>
    read(a) - read(b);

const byWeekdayThenTime = (timeZone: string): Compare => {
  const time = byNumber((rule) => timeOfDay(rule, timeZone));
  return (a, b) => firstWeekday(a) - firstWeekday(b) || time(a, b);
};

/** The cards' order: by first weekday (rules without days last), then by time of day. */
export function sortRulesByWeekday(
  rules: readonly RecurrenceRule[],
  timeZone: string = deviceTimeZone(),
): RecurrenceRule[] {
  return [...rules].sort(byWeekdayThenTime(timeZone));
}

/** The cards' other order: by title, as French sorts it. */
export function sortRulesByTitle(rules: readonly RecurrenceRule[]): RecurrenceRule[] {
  return [...rules].sort(byText((rule) => rule.title));
}

/** The table's order: one column, ascending or descending. */
export function sortRulesForTable(
  rules: readonly RecurrenceRule[],
  sort: RuleTableSort,
  now: Date = new Date(),
  timeZone: string = deviceTimeZone(),
): RecurrenceRule[] {
  const compare: Record<RuleTableColumn, Compare> = {
    title: byText((rule) => rule.title),
    sport: byText((rule) => rule.sport?.slug),
    recurrence: byWeekdayThenTime(timeZone),
    time: byNumber((rule) => timeOfDay(rule, timeZone)),
    duration: byNumber((rule) => rule.duration_min ?? DEFAULT_RULE_DURATION_MIN),
    professor: byText(ruleProfessorName),
    address: byText((rule) => rule.address?.name),
    // Active rules first.
    status: byNumber((rule) => (isRuleActive(rule, now) ? 0 : 1)),
  };
  const ascending = compare[sort.column];
  return [...rules].sort(sort.direction === 'asc' ? ascending : (a, b) => ascending(b, a));
}

/** A click on a column header: the current column flips, another one starts ascending. */
export function nextRuleTableSort(current: RuleTableSort, column: RuleTableColumn): RuleTableSort {
  if (current.column !== column) return { column, direction: 'asc' };
  return { column, direction: current.direction === 'asc' ? 'desc' : 'asc' };
}

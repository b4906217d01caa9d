import { expandRecurrenceRule } from '@/utils/recurrence/expand';
import type { Occurrence, RecurrenceRule } from '@/utils/recurrence/types';
import type { WeekStart } from '@/utils/schedule/windows';

/** The rule form's preview shows no more classes than this. */
export const MAX_PREVIEW_OCCURRENCES = 200;
const PREVIEW_TITLE_LENGTH = 6;

/** A rule being edited: it may have no id yet. */
export type RuleDraft = Omit<RecurrenceRule, 'id' | 'academy_id'> &
  Partial<Pick<RecurrenceRule, 'id' | 'academy_id'>>;

/**
 * The classes the form's rule schedules, for the preview of the month holding `shownMonth`
 * (local time): up to two months after it, or six months after the rule's start if that is
 * later. The walk starts a week before the shown month rather than at the rule's start: from
 * the start, the cap would be used up by earlier months and a month further on would show
 * nothing while its classes exist. A count still counts from the rule's start.
 */
export function previewOccurrences(draft: RuleDraft, shownMonth: Date): Occurrence[] {
  const start = new Date(draft.start_date);
  if (Number.isNaN(start.getTime()) || Number.isNaN(shownMonth.getTime())) return [];
  const year = shownMonth.getFullYear();
  const month = shownMonth.getMonth();
  const gridStart = new Date(year, month, 1 - 7);
  const windowStart = gridStart > start ? gridStart : start;
  const twoMonthsOn = new Date(new Date(year, month + 3, 1).getTime() - 1);
  const sixMonthsOn = new Date(start);
  sixMonthsOn.setMonth(sixMonthsOn.getMonth() + 6);
  const windowEnd = twoMonthsOn > sixMonthsOn ? twoMonthsOn : sixMonthsOn;
  const rule: RecurrenceRule = { ...draft, id: 0, academy_id: draft.academy_id ?? 0 };
  return expandRecurrenceRule(rule, windowStart, windowEnd).slice(0, MAX_PREVIEW_OCCURRENCES);
}

/** The first class of each local day ("yyyy-MM-dd"), as the preview's cells show them. */
export function firstOccurrenceByDay(occurrences: readonly Occurrence[]): Map<string, Occurrence> {
  const byDay = new Map<string, Occurrence>();
  for (const occurrence of occurrences) {
    // The key ends with the occurrence's local day.
    const day = occurrence.occurrenceKey.slice(-10);
    const first = byDay.get(day);
    if (!first || occurrence.start_date < first.start_date) byDay.set(day, occurrence);
  }
  return byDay;
}

/** A title cut to fit a preview cell: "Jiu-ji...". */
export function previewTitle(title: string): string {
  return title.length > PREVIEW_TITLE_LENGTH ? `${title.slice(0, PREVIEW_TITLE_LENGTH)}...` : title;
}

/** English calendars start their weeks on Sunday; the others on Monday. */
export function previewWeekStart(language: string): WeekStart {
  return language === 'en' || language.startsWith('en-') ? 0 : 1;
}

import { isOccurrence } from '@/utils/recurrence/merge';
import type { ScheduleItem } from '@/utils/recurrence/types';
import { getEventDate, getEventEndDate } from '@/utils/schedule/eventTimes';

export const COURSE_ROUTE = '/course-modal';

/** The class detail's parameters for an item: a stored class by id, an occurrence by its rule and slot. */
export function courseSearchOf(item: ScheduleItem): Record<string, string> {
  if (!isOccurrence(item)) return { id: String(item.id), academyId: String(item.academy_id) };
  const start = getEventDate(item).toISOString();
  return {
    recurrenceRuleId: String(item.recurrence_rule_id),
    academyId: String(item.academy_id),
    date: start,
    title: item.title,
    description: item.description ?? '',
    duration_min: String(item.duration_min),
    start_date: start,
    end_date: getEventEndDate(item).toISOString(),
  };
}

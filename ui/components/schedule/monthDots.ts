import { isOccurrence } from '@/utils/recurrence/merge';
import type { RecurrenceRule, ScheduleItem } from '@/utils/recurrence/types';

/** What a dot of the month grid says about its item. */
export type DotTone = 'competition' | 'competitionPast' | 'canceled' | 'stored' | 'teaching' | 'open';

export const COMPETITION_DOT_COLOR = '#FF9800';

type PersonRef = { id?: number | null; userId?: number | null };
type TeamRule = RecurrenceRule & { professor?: PersonRef | null; assistants?: readonly PersonRef[] | null };

function teachesRule(rule: TeamRule, userId: number): boolean {
  if ((rule.professor_id ?? rule.professor?.id) === userId) return true;
  return (rule.assistants ?? []).some((a) => (a.userId ?? a.id) === userId);
}

/** The tone of a class's dot: canceled, stored, of a rule the user teaches, or open to join. */
export function classDotTone(item: ScheduleItem, userId: number | null | undefined): DotTone {
  if ((item as { status?: string | null }).status === 'canceled') return 'canceled';
  if (!isOccurrence(item)) return 'stored';
  if (userId !== null && userId !== undefined && teachesRule(item.recurrence_rule, userId)) return 'teaching';
  return 'open';
}

/** A competition's dot: orange until its last day is over. */
export function competitionDotTone(lastDay: string, today: string): DotTone {
  return lastDay < today ? 'competitionPast' : 'competition';
}

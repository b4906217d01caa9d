import { isOccurrence } from '@/utils/recurrence/merge';
import type { RecurrenceRule, ScheduleItem } from '@/utils/recurrence/types';
import { isPastEvent } from '@/utils/schedule/eventTimes';
import { isAcademyManager, isAdmin, type RoleView } from '@/stores/profileRoles';

/** Where the signed-in user stands with one class or occurrence; the card and the detail read it. */
export type EnrollmentState =
  | 'not_authenticated'
  | 'past'
  | 'enrolled_as_professor'
  | 'enrolled_as_assistant'
  | 'enrolled_as_student'
  | 'enrolled_attended'
  | 'canceled'
  | 'full'
  | 'can_enroll';

/** Someone of the teaching team, as classes and rules carry them. */
interface PersonRef {
  id?: number | null;
  userId?: number | null;
}

/** The fields beyond the schedule's own that the enrolment state reads, when the service sends them. */
interface TeamFields {
  professor?: PersonRef | null;
  assistants?: readonly PersonRef[] | null;
  max_capacity?: number | null;
  participants_count?: number | null;
  students?: readonly unknown[] | null;
}

export type EnrollmentItem = ScheduleItem & TeamFields;

/** Enrolment rows that say the member came: late still counts as having attended. */
const ATTENDED_STATUSES: ReadonlySet<string> = new Set(['attended', 'late']);

export interface EnrollmentStateOptions {
  /** The signed-in user's id; none when nobody is signed in. */
  userId: number | null | undefined;
  now?: Date;
  /** The card tells a full class apart; the detail decides that on its own. */
  showFull?: boolean;
}

const personId = (person: PersonRef | null | undefined) => person?.userId ?? person?.id ?? null;

function teaches(
  professorId: number | null | undefined,
  professor: PersonRef | null | undefined,
  userId: number,
) {
  return (professorId ?? personId(professor)) === userId;
}

function assists(assistants: readonly PersonRef[] | null | undefined, userId: number) {
  return (assistants ?? []).some((assistant) => personId(assistant) === userId);
}

function enrolledCount(item: TeamFields): number {
  return item.participants_count ?? item.students?.length ?? 0;
}

/** The enrolment state of an item for the signed-in user; the first rule that applies wins. */
export function getEnrollmentState(item: EnrollmentItem, options: EnrollmentStateOptions): EnrollmentState {
  const { userId, now = new Date(), showFull = false } = options;
  if (userId === null || userId === undefined) return 'not_authenticated';
  if (isPastEvent(item, now)) return 'past';

  if (isOccurrence(item)) {
    const rule: RecurrenceRule & TeamFields = item.recurrence_rule;
    if (teaches(rule.professor_id, rule.professor, userId)) return 'enrolled_as_professor';
    if (assists(rule.assistants, userId)) return 'enrolled_as_assistant';
    return 'can_enroll';
  }

  if (teaches(item.professor_id, item.professor, userId)) return 'enrolled_as_professor';
  if (assists(item.assistants, userId)) return 'enrolled_as_assistant';
  // A canceled enrolment is no enrolment: the member may join again, unless the class itself was
  // canceled or filled up since, which the checks below still say.
  if (item.is_enrolled && item.enrollment_status !== 'canceled') {
    return ATTENDED_STATUSES.has(item.enrollment_status ?? '') ? 'enrolled_attended' : 'enrolled_as_student';
  }
  if (item.status === 'canceled') return 'canceled';
  const capacity = item.max_capacity;
  if (
    showFull &&
    capacity !== null &&
    capacity !== undefined &&
    capacity > 0 &&
    enrolledCount(item) >= capacity
  )
    return 'full';
  return 'can_enroll';
}

/** What the signed-in user may do with a class in its detail screen. */
export interface DetailPermissions {
  canEditClass: boolean;
  canEditTags: boolean;
  canAssignAssistants: boolean;
  canEditNotes: boolean;
  canMarkAttendance: boolean;
  canEditAnyNote: boolean;
}

export const NO_DETAIL_PERMISSIONS: DetailPermissions = Object.freeze({
  canEditClass: false,
  canEditTags: false,
  canAssignAssistants: false,
  canEditNotes: false,
  canMarkAttendance: false,
  canEditAnyNote: false,
});

/**
 * The detail permissions of the signed-in user (`view`) for an item: nothing unless it is a
 * stored class of the current academy. Managing is for administrators and the academy's owners
 * and professors; the class's own professor and assistants also keep its notes and attendance.
 */
export function getDetailPermissions(
  item: EnrollmentItem | null | undefined,
  view: RoleView,
): DetailPermissions {
  const { user, activeAcademyId } = view;
  if (!user || !item || isOccurrence(item) || activeAcademyId === null || item.academy_id !== activeAcademyId)
    return NO_DETAIL_PERMISSIONS;
  const manages = isAdmin(view) || isAcademyManager(view);
  const inTeam = teaches(item.professor_id, item.professor, user.id) || assists(item.assistants, user.id);
  const keepsNotes = manages || inTeam;
  return {
    canEditClass: manages,
    canEditTags: manages,
    canAssignAssistants: manages,
    canEditNotes: keepsNotes,
    canMarkAttendance: keepsNotes && item.status !== 'canceled',
    canEditAnyNote: manages,
  };
}

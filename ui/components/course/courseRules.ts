import type { ClassNote, ClassStudent } from '@/services/classTypes';

/** A note holds at most this many characters; the editor counts them. */
export const NOTE_MAX_CHARS = 500;

/** The students card shows this many avatars before "others". */
export const STUDENTS_SHOWN = 7;

const studentName = (student: ClassStudent) =>
  `${student.first_name ?? student.firstName ?? ''} ${student.last_name ?? student.lastName ?? ''}`.trim();

export interface StudentRow extends ClassStudent {
  enrollment_status?: string | null;
}

/**
 * The class's students as the card lists them: those who left are not students any more;
 * members in an upcoming competition first, then by name.
 */
export function orderedStudents(
  students: readonly StudentRow[] | null | undefined,
  competing: ReadonlySet<number> = new Set(),
): StudentRow[] {
  return (students ?? [])
    .filter((student) => student.enrollment_status !== 'canceled')
    .sort(
      (a, b) =>
        Number(competing.has(b.id)) - Number(competing.has(a.id)) ||
        studentName(a).localeCompare(studentName(b)),
    );
}

/** Its author changes a note; owners, professors and administrators change any. */
export function canChangeNote(note: ClassNote, userId: number | null, canEditAnyNote: boolean): boolean {
  return canEditAnyNote || (userId !== null && note.createdById === userId);
}

export type NoteSave = 'unchanged' | 'too_long' | 'delete' | 'save';

/** What saving the typed text does: nothing unchanged is sent; an emptied note asks to be deleted. */
export function noteSave(typed: string, saved: string | null): NoteSave {
  const text = typed.trim();
  if (text.length > NOTE_MAX_CHARS) return 'too_long';
  if (saved === null) return text ? 'save' : 'unchanged';
  if (text === saved.trim()) return 'unchanged';
  return text ? 'save' : 'delete';
}

/** How the detail answers a refused join: the service's subscription refusal, a message naming one, or neither. */
export function subscriptionRefusal(error: unknown): 'code' | 'message' | null {
  if (!error || typeof error !== 'object') return null;
  const e = error as { status?: number; code?: string; message?: string; response?: { status?: number } };
  const status = e.status ?? e.response?.status;
  if (status === 403 && e.code === 'subscription_required') return 'code';
  if (typeof e.message === 'string' && /subscription/i.test(e.message)) return 'message';
  return null;
}

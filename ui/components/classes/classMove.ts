import type { Class, ClassBody, RecurrenceRule } from '@/services/classTypes';
import { correctClassTimeForDST } from '@/utils/recurrence/merge';

/** An instant as "yyyy-MM-ddTHH:mm" in UTC; null when it cannot be read. */
function minuteOf(date: string | null | undefined): string | null {
  if (!date) return null;
  const ms = Date.parse(date);
  return Number.isNaN(ms) ? null : new Date(ms).toISOString().slice(0, 16);
}

/** Two dates are the same slot when they agree to the minute; seconds never move a class. */
export function sameMinute(a: string | null | undefined, b: string | null | undefined): boolean {
  const left = minuteOf(a);
  return left !== null && left === minuteOf(b);
}

/**
 * The slot the rule scheduled the class for, at the rule's wall-clock time: a stored date from
 * the other side of a daylight-saving change would otherwise read an hour off.
 */
export function referenceDate(cls: Class, rule?: Pick<RecurrenceRule, 'start_date'> | null): string | null {
  const scheduled = cls.original_date ?? cls.start_time ?? null;
  if (!scheduled) return null;
  return cls.recurrence_rule_id != null && rule ? correctClassTimeForDST(scheduled, rule) : scheduled;
}

/** Where the class is now: where it was moved to, else its slot. */
export function currentDate(cls: Class, rule?: Pick<RecurrenceRule, 'start_date'> | null): string | null {
  return cls.actual_date ?? referenceDate(cls, rule);
}

export function isMoved(cls: Class): boolean {
  return cls.status === 'moved';
}

/**
 * The date fields an edit sends: none while the date is unchanged; back to its slot a moved
 * class only needs its status reset; anything else is a move to the new date.
 */
export function moveFields(
  cls: Class,
  editedDate: string,
  rule?: Pick<RecurrenceRule, 'start_date'> | null,
): Pick<ClassBody, 'actual_date' | 'status'> {
  if (sameMinute(editedDate, currentDate(cls, rule))) return {};
  if (isMoved(cls) && sameMinute(editedDate, referenceDate(cls, rule))) return { status: 'normal' };
  return { actual_date: new Date(editedDate).toISOString(), status: 'moved' };
}

export interface MoveHints {
  /** The scheduled date struck through, with "Reset to original date". */
  showReference: boolean;
  /** "Changing the date will notify enrolled students." */
  notifiesStudents: boolean;
  canEditDate: boolean;
}

export function moveHints(
  cls: Class,
  editedDate: string,
  rule?: Pick<RecurrenceRule, 'start_date'> | null,
): MoveHints {
  return {
    showReference: isMoved(cls) || !sameMinute(editedDate, referenceDate(cls, rule)),
    notifiesStudents: !sameMinute(editedDate, currentDate(cls, rule)),
    canEditDate: cls.status !== 'canceled',
  };
}

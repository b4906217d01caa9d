import { isAttendanceStatus, type AttendanceCounts, type AttendanceStatus } from '@/services/attendanceTypes';
import type { ClassStudent } from '@/services/classTypes';

/** The counts of a class from its recorded rows; members without a row are not marked. */
export function calculateAttendanceStats(
  students: readonly unknown[] | null | undefined,
  rows: readonly { status?: unknown }[] | null | undefined,
): AttendanceCounts {
  const count = (status: AttendanceStatus) => (rows ?? []).filter((row) => row.status === status).length;
  const present = count('attended');
  const late = count('late');
  const absent = count('absent');
  const excused = count('excused');
  return {
    present,
    late,
    absent,
    excused,
    notMarked: Math.max(0, (students?.length ?? 0) - present - late - absent - excused),
    hasAttendance: (rows?.length ?? 0) > 0,
  };
}

interface StudentRow {
  user_id?: number;
  student?: { id: number } | null;
  status?: unknown;
}

/** Each member's recorded status, as the sheet starts from it. */
export function initialChoices(
  rows: readonly StudentRow[] | null | undefined,
): Map<number, AttendanceStatus> {
  const choices = new Map<number, AttendanceStatus>();
  for (const row of rows ?? []) {
    const id = row.student?.id ?? row.user_id;
    if (typeof id === 'number' && isAttendanceStatus(row.status)) choices.set(id, row.status);
  }
  return choices;
}

export function studentName(student: ClassStudent): { first: string; last: string } {
  return {
    first: (student.firstName ?? student.first_name ?? '').trim(),
    last: (student.lastName ?? student.last_name ?? '').trim(),
  };
}

/** By first then last name, ignoring case. */
export function sortStudents(students: readonly ClassStudent[]): ClassStudent[] {
  const key = (student: ClassStudent) => {
    const { first, last } = studentName(student);
    return [first.toLocaleLowerCase(), last.toLocaleLowerCase()] as const;
  };
  return [...students].sort((a, b) => {
    const [af, al] = key(a);
    const [bf, bl] = key(b);
    return af.localeCompare(bf) || al.localeCompare(bl);
  });
}

/** Records of the attendance and QR services, as the screens read them (instants are ISO 8601). */

/** A recorded status of one member in one class; a member without one is not marked. */
export type AttendanceStatus = 'attended' | 'late' | 'absent' | 'excused';
export const ATTENDANCE_STATUSES: readonly AttendanceStatus[] = ['attended', 'late', 'absent', 'excused'];

export function isAttendanceStatus(value: unknown): value is AttendanceStatus {
  return typeof value === 'string' && (ATTENDANCE_STATUSES as readonly string[]).includes(value);
}

export interface AttendanceMark {
  studentId: number;
  status: AttendanceStatus;
}

export interface BulkAttendanceBody {
  attendance: AttendanceMark[];
}

export interface SingleAttendanceBody {
  status: AttendanceStatus;
  [field: string]: unknown;
}

/** One row of a class's `student_classes`. */
export interface StudentClassRow {
  id?: number;
  user_id?: number;
  student?: { id: number; [field: string]: unknown } | null;
  status: string;
}

export interface AttendanceCounts {
  present: number;
  late: number;
  absent: number;
  excused: number;
  notMarked: number;
  hasAttendance: boolean;
}

export interface QRToken {
  token_id: number;
  token: string;
  qr_url: string;
  expires_at: string;
  usage_count: number;
}

export interface ActiveQRToken {
  has_active_token: boolean;
  token: QRToken | null;
}

export interface GenerateTokenBody {
  expires_in_minutes?: number;
}

export interface ValidationResult {
  message?: string | null;
  class_id?: number | null;
  class_title?: string | null;
}

export type StatsPeriod = 'total' | 'month' | 'year';
/** The technique distribution also knows the current week. */
export type TagPeriod = 'total' | 'month' | 'week';

export interface AttendanceStatistics {
  period: StatsPeriod | string;
  classesAttended: number;
  classesLate: number;
  classesAbsent: number;
  classesExcused: number;
  totalMinutes: number;
  totalHours: number;
  averagePerWeek?: number | null;
  averagePerMonth?: number | null;
  averagePerYear?: number | null;
}

export interface TimeseriesPoint {
  date: string;
  year: number;
  weekNumber?: number;
  month?: number;
  label?: string | null;
  classesAttended: number;
  minutesAttended: number;
  hoursAttended: number;
}

export interface TimeseriesSummary {
  totalClasses: number;
  totalMinutes: number;
  totalHours: number;
  totalWeeks: number;
  averagePerWeek: number;
  averageMinutesPerWeek: number;
  averageHoursPerWeek: number;
  averagePerMonth?: number;
  averageMinutesPerMonth?: number;
  averageHoursPerMonth?: number;
}

export interface Timeseries {
  userId: number;
  period: string;
  dataPoints: TimeseriesPoint[];
  summary: TimeseriesSummary;
}

/** How a series is asked for: a year, a month of a year (weekly only), or a custom range. */
export type TimeseriesParams =
  | { period: 'year'; year?: number }
  | { period: 'month'; year?: number; month?: number }
  | { period: 'custom'; startDate?: string; endDate?: string };

export interface TagAttendance {
  tagName: string;
  classesAttended: number;
}

export interface AttendanceByTag {
  tags: TagAttendance[];
}

export interface TopStudentsQuery {
  [name: string]: string | number | boolean | undefined;
}

/** An event of the live channel; `timestamp` is the local receive time. */
export interface AttendanceEvent {
  type: string;
  timestamp: string;
  data: unknown;
}

export interface ScanCountUpdate {
  classId: number;
  tokenId: number;
  usageCount: number;
  lastScanAt: string;
}

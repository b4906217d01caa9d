import type { StatsPeriod, TagPeriod, TimeseriesParams } from '@/services/attendanceTypes';

type Id = number | null | undefined;

/** Query keys of attendance, QR tokens and attendance statistics. */
export const attendanceKeys = {
  classAttendance: (classId: Id) => ['class-attendance', classId] as const,
  qrToken: (classId: Id) => ['qr-token', classId] as const,
  /** Every period of the signed-in user's own figures. */
  myAttendanceAll: () => ['my-attendance'] as const,
  myAttendance: (academyId: Id, period: StatsPeriod) => ['my-attendance', academyId, period] as const,
  userAttendance: (userId: Id, academyId: Id, period: StatsPeriod) =>
    ['user-attendance', userId, academyId, period] as const,
  myWeeklyTimeseries: (academyId: Id, params: TimeseriesParams) =>
    ['my-weekly-timeseries', academyId, params] as const,
  userWeeklyTimeseries: (userId: Id, academyId: Id, params: TimeseriesParams) =>
    ['user-weekly-timeseries', userId, academyId, params] as const,
  myMonthlyTimeseries: (academyId: Id, params: TimeseriesParams) =>
    ['my-monthly-timeseries', academyId, params] as const,
  userMonthlyTimeseries: (userId: Id, academyId: Id, params: TimeseriesParams) =>
    ['user-monthly-timeseries', userId, academyId, params] as const,
  userAttendanceByTag: (userId: Id, academyId: Id, period: TagPeriod) =>
    ['user-attendance-by-tag', userId, academyId, period] as const,
  /** The to-do list and the calendar views read these; a recorded presence changes both. */
  tasks: () => ['tasks'] as const,
  calendar: () => ['calendar'] as const,
};

import { apiClient } from '@/services/apiClient';
import type {
  AttendanceByTag,
  AttendanceStatistics,
  BulkAttendanceBody,
  SingleAttendanceBody,
  StatsPeriod,
  TagPeriod,
  Timeseries,
  TimeseriesParams,
  TopStudentsQuery,
} from '@/services/attendanceTypes';
import { unwrap, unwrapOptional } from '@/services/serviceTable';

type Query = Record<string, string | number | boolean>;

/** Only the given values become query parameters. */
function queryOf(values: object): Query {
  const query: Query = {};
  for (const [name, value] of Object.entries(values)) {
    if (value !== undefined && value !== null && value !== '') query[name] = value as string | number;
  }
  return query;
}

const statsQuery = (academyId: number, period: StatsPeriod | TagPeriod) => ({
  params: queryOf({ academy_id: academyId, period }),
});

const seriesQuery = (academyId: number, params: TimeseriesParams) => ({
  params: queryOf({ ...params, academy_id: academyId }),
});

async function read<T>(url: string, config: { params: Query }): Promise<T> {
  const { data } = await apiClient.get(url, config);
  return unwrap<T>(data);
}

export const attendanceApi = {
  async markSingleAttendance(
    classId: number,
    studentId: number,
    body: SingleAttendanceBody,
  ): Promise<unknown> {
    const { data } = await apiClient.post(`/api/classes/${classId}/students/${studentId}/attendance`, body);
    return unwrapOptional<unknown>(data);
  },

  async bulkMarkAttendance(classId: number, body: BulkAttendanceBody): Promise<unknown> {
    const { data } = await apiClient.post(`/api/classes/${classId}/attendance/bulk`, body);
    return unwrapOptional<unknown>(data);
  },

  async getClassAttendance(classId: number): Promise<unknown> {
    const { data } = await apiClient.get(`/api/classes/${classId}/attendance`);
    return unwrapOptional<unknown>(data);
  },

  getMyAttendance(academyId: number, period: StatsPeriod = 'total'): Promise<AttendanceStatistics> {
    return read('/api/users/me/attendance', statsQuery(academyId, period));
  },

  getUserAttendance(
    userId: number,
    academyId: number,
    period: StatsPeriod = 'total',
  ): Promise<AttendanceStatistics> {
    return read(`/api/users/${userId}/attendance`, statsQuery(academyId, period));
  },

  async bulkGetAttendanceCounts(body: object): Promise<unknown> {
    const { data } = await apiClient.post('/api/users/attendance/bulk', body);
    return unwrapOptional<unknown>(data);
  },

  async getTopStudents(academyId: number, query: TopStudentsQuery = {}): Promise<unknown[]> {
    const { data } = await apiClient.get(`/api/academies/${academyId}/analytics/top-students`, {
      params: queryOf(query),
    });
    const result = unwrapOptional<{ students?: unknown[] | null }>(data);
    return Array.isArray(result?.students) ? result.students : [];
  },

  getMyWeeklyTimeseries(academyId: number, params: TimeseriesParams): Promise<Timeseries> {
    return read('/api/users/me/attendance/timeseries/weekly', seriesQuery(academyId, params));
  },

  getMyMonthlyTimeseries(academyId: number, params: TimeseriesParams): Promise<Timeseries> {
    return read('/api/users/me/attendance/timeseries/monthly', seriesQuery(academyId, params));
  },

  getUserWeeklyTimeseries(userId: number, academyId: number, params: TimeseriesParams): Promise<Timeseries> {
    return read(`/api/users/${userId}/attendance/timeseries/weekly`, seriesQuery(academyId, params));
  },

  getUserMonthlyTimeseries(userId: number, academyId: number, params: TimeseriesParams): Promise<Timeseries> {
    return read(`/api/users/${userId}/attendance/timeseries/monthly`, seriesQuery(academyId, params));
  },

  getMyAttendanceByTag(academyId: number, period: TagPeriod = 'total'): Promise<AttendanceByTag> {
    return read('/api/users/me/attendance/by-tag', statsQuery(academyId, period));
  },

  getUserAttendanceByTag(
    userId: number,
    academyId: number,
    period: TagPeriod = 'total',
  ): Promise<AttendanceByTag> {
    return read(`/api/users/${userId}/attendance/by-tag`, statsQuery(academyId, period));
  },
};

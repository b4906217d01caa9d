import { useQuery } from '@tanstack/react-query';
import { attendanceKeys } from '@/hooks/attendance/keys';
import { attendanceApi } from '@/services/attendanceApi';
import { isApiError } from '@/services/apiError';
import { qrAttendanceApi } from '@/services/qrAttendanceApi';
import type { StatsPeriod, TagPeriod, TimeseriesParams } from '@/services/attendanceTypes';
import { useActiveAcademyId, useUserId } from '@/stores/profileStore';

type Id = number | null | undefined;
const known = (id: Id): id is number => typeof id === 'number' && id > 0;

const STATS_FRESH_MS = 600_000;
const STATS_KEPT_MS = 1_800_000;
const SERIES_FRESH_MS = 300_000;
const TOKEN_FRESH_MS = 60_000;
const CLASS_ATTENDANCE_FRESH_MS = 120_000;

export function useClassAttendance(classId: Id) {
  return useQuery({
    queryKey: attendanceKeys.classAttendance(classId),
    queryFn: () => attendanceApi.getClassAttendance(classId!),
    enabled: known(classId),
    staleTime: CLASS_ATTENDANCE_FRESH_MS,
  });
}

/** The class's active code, asked again every minute while shown (it also brings the scan count). */
export function useActiveQRToken(classId: Id) {
  return useQuery({
    queryKey: attendanceKeys.qrToken(classId),
    queryFn: () => qrAttendanceApi.getActiveToken(classId!),
    enabled: known(classId),
    staleTime: TOKEN_FRESH_MS,
    refetchInterval: TOKEN_FRESH_MS,
  });
}

export function useMyAttendance(academyId: Id, period: StatsPeriod = 'total', enabled = true) {
  return useQuery({
    queryKey: attendanceKeys.myAttendance(academyId, period),
    queryFn: () => attendanceApi.getMyAttendance(academyId!, period),
    enabled: enabled && known(academyId),
    staleTime: STATS_FRESH_MS,
    gcTime: STATS_KEPT_MS,
  });
}

export function useUserAttendance(userId: Id, academyId: Id, period: StatsPeriod = 'total', enabled = true) {
  return useQuery({
    queryKey: attendanceKeys.userAttendance(userId, academyId, period),
    queryFn: () => attendanceApi.getUserAttendance(userId!, academyId!, period),
    enabled: enabled && known(userId) && known(academyId),
    staleTime: STATS_FRESH_MS,
    gcTime: STATS_KEPT_MS,
  });
}

/** One member's statistics: the "me" figures for the signed-in user, the member's for anybody else. */
export function useAttendanceStats(userId: Id, period: StatsPeriod = 'total', academyId?: Id) {
  const currentAcademy = useActiveAcademyId();
  const academy = academyId ?? currentAcademy;
  const self = useUserId();
  const own = known(userId) && userId === self;
  const mine = useMyAttendance(academy, period, own);
  const theirs = useUserAttendance(userId, academy, period, !own);
  return own ? mine : theirs;
}

/** Whether a series has all it needs for its period; monthly series know no single month. */
export function seriesParamsComplete(params: TimeseriesParams, kind: 'weekly' | 'monthly'): boolean {
  switch (params.period) {
    case 'year':
      return params.year !== undefined;
    case 'month':
      return kind === 'weekly' && params.year !== undefined && params.month !== undefined;
    case 'custom':
      return Boolean(params.startDate) && Boolean(params.endDate);
    default:
      return false;
  }
}

/** Refusals and missing members will not change by asking again. */
export function retrySeries(failureCount: number, error: unknown): boolean {
  if (isApiError(error) && [401, 403, 404].includes(error.status)) return false;
  return failureCount < 3;
}

function seriesOptions(kind: 'weekly' | 'monthly', params: TimeseriesParams, enabled: boolean) {
  return {
    enabled: enabled && seriesParamsComplete(params, kind),
    staleTime: SERIES_FRESH_MS,
    retry: retrySeries,
  };
}

export function useMyWeeklyTimeseries(academyId: Id, params: TimeseriesParams, enabled = true) {
  return useQuery({
    queryKey: attendanceKeys.myWeeklyTimeseries(academyId, params),
    queryFn: () => attendanceApi.getMyWeeklyTimeseries(academyId!, params),
    ...seriesOptions('weekly', params, enabled && known(academyId)),
  });
}

export function useUserWeeklyTimeseries(userId: Id, academyId: Id, params: TimeseriesParams, enabled = true) {
  return useQuery({
    queryKey: attendanceKeys.userWeeklyTimeseries(userId, academyId, params),
    queryFn: () => attendanceApi.getUserWeeklyTimeseries(userId!, academyId!, params),
    ...seriesOptions('weekly', params, enabled && known(userId) && known(academyId)),
  });
}

export function useMyMonthlyTimeseries(academyId: Id, params: TimeseriesParams, enabled = true) {
  return useQuery({
    queryKey: attendanceKeys.myMonthlyTimeseries(academyId, params),
    queryFn: () => attendanceApi.getMyMonthlyTimeseries(academyId!, params),
    ...seriesOptions('monthly', params, enabled && known(academyId)),
  });
}

export function useUserMonthlyTimeseries(
  userId: Id,
  academyId: Id,
  params: TimeseriesParams,
  enabled = true,
) {
  return useQuery({
    queryKey: attendanceKeys.userMonthlyTimeseries(userId, academyId, params),
    queryFn: () => attendanceApi.getUserMonthlyTimeseries(userId!, academyId!, params),
    ...seriesOptions('monthly', params, enabled && known(userId) && known(academyId)),
  });
}

/** A member's series, through the "me" address for the signed-in user. */
export function useWeeklyTimeseries(userId: Id, academyId: Id, params: TimeseriesParams) {
  const self = useUserId();
  const own = known(userId) && userId === self;
  const mine = useMyWeeklyTimeseries(academyId, params, own);
  const theirs = useUserWeeklyTimeseries(userId, academyId, params, !own);
  return own ? mine : theirs;
}

export function useMonthlyTimeseries(userId: Id, academyId: Id, params: TimeseriesParams) {
  const self = useUserId();
  const own = known(userId) && userId === self;
  const mine = useMyMonthlyTimeseries(academyId, params, own);
  const theirs = useUserMonthlyTimeseries(userId, academyId, params, !own);
  return own ? mine : theirs;
}

export function useUserAttendanceByTag(userId: Id, academyId: Id, period: TagPeriod = 'total') {
  const self = useUserId();
  const own = known(userId) && userId === self;
  return useQuery({
    queryKey: attendanceKeys.userAttendanceByTag(userId, academyId, period),
    queryFn: () =>
      own
        ? attendanceApi.getMyAttendanceByTag(academyId!, period)
        : attendanceApi.getUserAttendanceByTag(userId!, academyId!, period),
    enabled: known(userId) && known(academyId),
    staleTime: STATS_FRESH_MS,
    gcTime: STATS_KEPT_MS,
  });
}

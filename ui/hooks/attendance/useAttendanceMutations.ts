import { useMutation, useQueryClient, type QueryClient, type QueryKey } from '@tanstack/react-query';
import { attendanceKeys } from '@/hooks/attendance/keys';
import { classKeys } from '@/hooks/classes/keys';
import { attendanceApi } from '@/services/attendanceApi';
import type { AttendanceMark, AttendanceStatus, GenerateTokenBody } from '@/services/attendanceTypes';
import { qrAttendanceApi } from '@/services/qrAttendanceApi';

function refresh(queryClient: QueryClient, keys: QueryKey[]) {
  return Promise.all(keys.map((queryKey) => queryClient.invalidateQueries({ queryKey })));
}

/** Every class list and class detail shows who came. */
const classEntries = () => [classKeys.all(), classKeys.courseData(undefined).slice(0, 1)];

export function useMarkSingleAttendance(classId: number) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: ({ studentId, status }: { studentId: number; status: AttendanceStatus }) =>
      attendanceApi.markSingleAttendance(classId, studentId, { status }),
    onSuccess: () =>
      refresh(queryClient, [
        attendanceKeys.classAttendance(classId),
        ...classEntries(),
        attendanceKeys.tasks(),
      ]),
  });
}

export function useBulkMarkAttendance(classId: number) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (attendance: AttendanceMark[]) => attendanceApi.bulkMarkAttendance(classId, { attendance }),
    onSuccess: () => refresh(queryClient, [...classEntries(), attendanceKeys.tasks()]),
  });
}

export function useGenerateQRToken(classId: number) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (body: GenerateTokenBody) => qrAttendanceApi.generateToken(classId, body),
    onSuccess: () => refresh(queryClient, [attendanceKeys.qrToken(classId)]),
  });
}

export function useDeactivateQRToken(classId: number) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (tokenId: number) => qrAttendanceApi.deactivateToken(classId, tokenId),
    onSuccess: () => refresh(queryClient, [attendanceKeys.qrToken(classId)]),
  });
}

export function useValidateAttendance() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (token: string) => qrAttendanceApi.validateAttendance(token),
    retry: false,
    onSuccess: (result) =>
      refresh(queryClient, [
        attendanceKeys.classAttendance(result.class_id ?? undefined),
        ...classEntries(),
        attendanceKeys.myAttendanceAll(),
        attendanceKeys.calendar(),
      ]),
  });
}

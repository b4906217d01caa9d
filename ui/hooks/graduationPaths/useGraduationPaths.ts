import { useInfiniteQuery, useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import {
  graduationPathsApi,
  type GraduationPath,
  type Criterion,
  type GraduationPathBody,
  type StudentFilters,
} from '@/services/graduationPathsApi';
import { graduationPathKeys } from './keys';

const LIST_STALE_MS = 180_000;
const STATS_STALE_MS = 300_000;
const STUDENTS_GC_MS = 300_000;
const ANALYTICS_STALE_MS = 600_000;
const STUDENTS_PER_PAGE = 20;

/** Missing ids make a query fail at once rather than ask the service. */
function required(id: number | null | undefined): number {
  if (!id) throw new Error('missing id');
  return id;
}

export function useGraduationPaths(academyId: number | null, sportId?: number) {
  return useQuery({
    queryKey: graduationPathKeys.list(academyId ?? 0, sportId),
    queryFn: () => graduationPathsApi.list(required(academyId), sportId),
    enabled: academyId !== null,
    staleTime: LIST_STALE_MS,
  });
}

export function useGraduationPath(academyId: number | null, pathId: number | null) {
  return useQuery({
    queryKey: graduationPathKeys.path(academyId ?? 0, pathId ?? 0),
    queryFn: () => graduationPathsApi.getById(required(academyId), required(pathId)),
    retry: false,
  });
}

export function usePathStats(academyId: number | null, pathId: number | null) {
  return useQuery({
    queryKey: graduationPathKeys.stats(academyId ?? 0, pathId ?? 0),
    queryFn: () => graduationPathsApi.getStats(required(academyId), required(pathId)),
    staleTime: STATS_STALE_MS,
    retry: false,
  });
}

export function usePathStudents(
  academyId: number | null,
  pathId: number | null,
  filters: Omit<StudentFilters, 'page' | 'per_page'>,
) {
  return useInfiniteQuery({
    queryKey: graduationPathKeys.students(academyId ?? 0, pathId ?? 0, filters),
    queryFn: ({ pageParam }) =>
      graduationPathsApi.listStudents(required(academyId), required(pathId), {
        ...filters,
        page: pageParam,
        per_page: STUDENTS_PER_PAGE,
      }),
    initialPageParam: 1,
    getNextPageParam: (last) =>
      last.meta.page * last.meta.perPage < last.meta.total ? last.meta.page + 1 : undefined,
    enabled: academyId !== null && pathId !== null,
    staleTime: LIST_STALE_MS,
    gcTime: STUDENTS_GC_MS,
  });
}

export function useStudentProgress(academyId: number | null, pathId: number | null, userId: number | null) {
  return useQuery({
    queryKey: graduationPathKeys.progress(academyId ?? 0, pathId ?? 0, userId ?? 0),
    queryFn: () => graduationPathsApi.getProgress(required(academyId), required(pathId), required(userId)),
    retry: false,
  });
}

export function usePathAnalytics(academyId: number | null, sportId: number | null) {
  return useQuery({
    queryKey: graduationPathKeys.analytics(academyId ?? 0, sportId ?? 0),
    queryFn: () => graduationPathsApi.getAnalytics(required(academyId), required(sportId)),
    enabled: academyId !== null && sportId !== null,
    staleTime: ANALYTICS_STALE_MS,
  });
}

/** Asked only when the path says an update waits; a refusal is not retried. */
export function usePendingRuleUpdate(academyId: number | null, path: GraduationPath | undefined) {
  return useQuery({
    queryKey: graduationPathKeys.pendingUpdate(academyId ?? 0, path?.id ?? 0),
    queryFn: () => graduationPathsApi.getPendingUpdate(required(academyId), required(path?.id)),
    enabled: academyId !== null && !!path?.hasPendingRuleUpdate,
    retry: false,
  });
}

export function useAcademyPendingUpdates(academyId: number | null) {
  return useQuery({
    queryKey: graduationPathKeys.pendingUpdates(academyId ?? 0),
    queryFn: () => graduationPathsApi.listPendingUpdates(required(academyId)),
    enabled: academyId !== null,
    staleTime: LIST_STALE_MS,
  });
}

export function useSaveGraduationPath(academyId: number, pathId?: number) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (body: GraduationPathBody) =>
      pathId
        ? graduationPathsApi.update(academyId, pathId, body)
        : graduationPathsApi.create(academyId, body),
    onSuccess: async () => {
      const refreshes = [queryClient.invalidateQueries({ queryKey: graduationPathKeys.lists() })];
      if (pathId)
        refreshes.push(
          queryClient.invalidateQueries({ queryKey: graduationPathKeys.path(academyId, pathId) }),
          queryClient.invalidateQueries({ queryKey: graduationPathKeys.stats(academyId, pathId) }),
          queryClient.invalidateQueries({ queryKey: graduationPathKeys.students(academyId, pathId) }),
        );
      await Promise.all(refreshes);
    },
  });
}

export function useDeleteGraduationPath(academyId: number) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (pathId: number) => graduationPathsApi.delete(academyId, pathId),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: graduationPathKeys.lists() }),
  });
}

export function useApplyRuleUpdate(academyId: number, pathId: number) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: () => graduationPathsApi.applyUpdate(academyId, pathId),
    onSuccess: () =>
      Promise.all([
        queryClient.invalidateQueries({ queryKey: graduationPathKeys.lists() }),
        queryClient.invalidateQueries({ queryKey: graduationPathKeys.path(academyId, pathId) }),
        queryClient.invalidateQueries({ queryKey: graduationPathKeys.pendingUpdate(academyId, pathId) }),
        queryClient.invalidateQueries({ queryKey: graduationPathKeys.pendingUpdates(academyId) }),
        queryClient.invalidateQueries({ queryKey: graduationPathKeys.stats(academyId, pathId) }),
        queryClient.invalidateQueries({ queryKey: graduationPathKeys.students(academyId, pathId) }),
      ]),
  });
}

export function useDismissRuleUpdate(academyId: number, pathId: number) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: () => graduationPathsApi.dismissUpdate(academyId, pathId),
    onSuccess: () =>
      Promise.all([
        queryClient.invalidateQueries({ queryKey: graduationPathKeys.lists() }),
        queryClient.invalidateQueries({ queryKey: graduationPathKeys.path(academyId, pathId) }),
        queryClient.invalidateQueries({ queryKey: graduationPathKeys.pendingUpdate(academyId, pathId) }),
        queryClient.invalidateQueries({ queryKey: graduationPathKeys.pendingUpdates(academyId) }),
      ]),
  });
}

/** Only owners and professors of a current academy ask; the list is short and changes rarely. */
export function useAdoptableTemplates(academyId: number | null, enabled: boolean) {
  return useQuery({
    queryKey: graduationPathKeys.adoptableTemplates(academyId ?? 0),
    queryFn: () => graduationPathsApi.listAdoptableTemplates(required(academyId)),
    enabled: enabled && academyId !== null,
    staleTime: LIST_STALE_MS,
  });
}

export function useAdoptTemplate(academyId: number) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (sportId: number) => graduationPathsApi.adoptTemplate(academyId, sportId),
    onSuccess: () =>
      Promise.all([
        queryClient.invalidateQueries({ queryKey: graduationPathKeys.lists() }),
        queryClient.invalidateQueries({ queryKey: graduationPathKeys.adoptableTemplates(academyId) }),
        queryClient.invalidateQueries({ queryKey: graduationPathKeys.pendingUpdates(academyId) }),
      ]),
  });
}

export function usePathTemplates(enabled: boolean) {
  return useQuery({
    queryKey: graduationPathKeys.templates(),
    queryFn: () => graduationPathsApi.listTemplates(),
    enabled,
  });
}

export function usePublishTemplate() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: ({ templateId, criteria }: { templateId: number; criteria: Criterion[] }) =>
      graduationPathsApi.publishTemplate(templateId, criteria),
    // Academies' paths may now have a pending update: anything cached of them is stale.
    onSuccess: () =>
      Promise.all([
        queryClient.invalidateQueries({ queryKey: graduationPathKeys.templates() }),
        queryClient.invalidateQueries({ queryKey: graduationPathKeys.all() }),
      ]),
  });
}

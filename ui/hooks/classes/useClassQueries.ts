import { useInfiniteQuery, useQuery } from '@tanstack/react-query';
import { classKeys } from '@/hooks/classes/keys';
import { classesApi } from '@/services/classesApi';
import type { ClassListOptions, UserClassesOptions } from '@/services/classTypes';
import { filterClasses, sortClasses, type OwnerClassFilters, type OwnerClassSort } from '@/utils/schedule';

type Id = number | null | undefined;
const known = (id: Id): id is number => id !== null && id !== undefined;

const LIST_FRESH_MS = 300_000;
const LIST_KEPT_MS = 600_000;
const OWNER_FRESH_MS = 180_000;

export interface ClassWindow {
  startDate?: string;
  endDate?: string;
  perPage?: number;
}

/** The stored classes of a window of the academy; every academy's classes without one. */
export function useClasses(academyId: Id, window: ClassWindow = {}) {
  const { startDate, endDate, perPage } = window;
  return useQuery({
    queryKey: known(academyId)
      ? classKeys.academy(academyId, startDate, endDate, perPage)
      : classKeys.everyAcademy(),
    queryFn: () => {
      if (!known(academyId)) return classesApi.getAllClasses();
      const options: ClassListOptions = { start_date: startDate, end_date: endDate, per_page: perPage };
      return classesApi.getClassesByAcademy(academyId, options);
    },
    retry: 2,
    staleTime: LIST_FRESH_MS,
    gcTime: LIST_KEPT_MS,
  });
}

export function useClassById(classId: Id, academyId: Id) {
  return useQuery({
    queryKey: classKeys.detail(academyId, classId),
    queryFn: () => classesApi.getClassById(academyId, classId!),
    enabled: known(classId) && known(academyId),
  });
}

export function useRecurrenceRules(academyId: Id) {
  return useQuery({
    queryKey: classKeys.recurrenceRules(academyId),
    queryFn: () => classesApi.getRecurrenceRules(academyId),
    enabled: known(academyId),
    retry: 2,
    staleTime: LIST_FRESH_MS,
    gcTime: LIST_KEPT_MS,
  });
}

export function useOwnerRecurrenceRules(academyId: Id) {
  return useQuery({
    queryKey: classKeys.ownerRecurrenceRules(academyId),
    queryFn: () => classesApi.getRecurrenceRules(academyId),
    enabled: known(academyId),
    staleTime: LIST_FRESH_MS,
  });
}

/**
 * The academy's stored classes as the owner list shows them: one cached list, filtered and
 * sorted here, so changing a filter never asks the service again.
 */
export function useOwnerClasses(academyId: Id, filters: OwnerClassFilters, sortBy: OwnerClassSort) {
  const query = useQuery({
    queryKey: classKeys.ownerClasses(academyId),
    queryFn: () => classesApi.getClassesByAcademy(academyId!),
    enabled: known(academyId),
    staleTime: OWNER_FRESH_MS,
  });
  const all = query.data ?? [];
  return { ...query, all, classes: sortClasses(filterClasses(all, filters), sortBy) };
}

export function useOwnerClassesPaginated(academyId: Id, pageSize = 20, ratedFilter?: string) {
  return useInfiniteQuery({
    queryKey: classKeys.ownerClassesPaginated(academyId, pageSize, ratedFilter),
    queryFn: ({ pageParam }) =>
      classesApi.getClassesByAcademy(academyId!, {
        page: pageParam,
        per_page: pageSize,
        rated_filter: ratedFilter,
      }),
    initialPageParam: 1,
    // A full page may have a successor; a short one is the last.
    getNextPageParam: (lastPage, pages) => (lastPage.length >= pageSize ? pages.length + 1 : undefined),
    enabled: known(academyId),
  });
}

export function useClassesByRule(academyId: Id, ruleId: Id) {
  return useQuery({
    queryKey: classKeys.byRule(academyId, ruleId),
    queryFn: () => classesApi.getClassesByRecurrenceRule(academyId, ruleId!),
    enabled: known(academyId) && known(ruleId),
    staleTime: OWNER_FRESH_MS,
  });
}

const USER_CLASSES_PAGE = 20;

export function useUserClasses(academyId: Id, userId: Id, filters: UserClassesOptions = {}) {
  const query = useInfiniteQuery({
    queryKey: classKeys.userClasses(academyId, userId, filters),
    queryFn: ({ pageParam }) =>
      classesApi.getUserClasses(academyId!, userId!, {
        ...filters,
        page: pageParam,
        per_page: USER_CLASSES_PAGE,
      }),
    initialPageParam: 1,
    getNextPageParam: (lastPage, pages) => {
      const loaded = pages.reduce((sum, page) => sum + page.data.length, 0);
      return loaded < lastPage.meta.total && lastPage.data.length > 0 ? pages.length + 1 : undefined;
    },
    enabled: known(academyId) && known(userId),
    staleTime: OWNER_FRESH_MS,
  });
  const pages = query.data?.pages ?? [];
  return {
    ...query,
    classes: pages.flatMap((page) => page.data),
    total: pages.length > 0 ? pages[pages.length - 1].meta.total : 0,
  };
}

export function useAssistantProfessors(classId: Id) {
  return useQuery({
    queryKey: classKeys.assistantProfessors(classId),
    queryFn: () => classesApi.getAssistantProfessors(classId!),
    enabled: known(classId),
    staleTime: OWNER_FRESH_MS,
  });
}

export function useAutoEnrollStudents(academyId: Id, ruleId: Id) {
  return useQuery({
    queryKey: classKeys.autoEnrollStudents(academyId, ruleId),
    queryFn: () => classesApi.getAutoEnrollStudents(academyId, ruleId!),
    enabled: known(academyId) && known(ruleId),
    staleTime: OWNER_FRESH_MS,
  });
}

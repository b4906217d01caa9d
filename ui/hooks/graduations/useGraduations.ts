import { useMutation, useQueries, useQueryClient, type QueryClient } from '@tanstack/react-query';
import { useGraduatableSports } from '@/hooks/grades/useSports';
import { memberKeys } from '@/hooks/members/keys';
import { graduationsApi, type Graduation, type GraduationBody } from '@/services/graduationsApi';
import { graduationKeys } from './keys';

const GRADUATIONS_STALE_TIME_MS = 300_000;

/** Every graduatable sport's list of the member, asked side by side. */
export function useAllUserGraduations(userId: number | null) {
  const sports = useGraduatableSports();
  const list = sports.data ?? [];
  const queries = useQueries({
    queries: list.map((sport) => ({
      queryKey: graduationKeys.bySport(userId ?? 0, sport.slug),
      queryFn: () => graduationsApi.getGraduationsBySport(userId!, sport.slug),
      enabled: userId !== null,
      staleTime: GRADUATIONS_STALE_TIME_MS,
    })),
  });
  const bySlug: Record<string, Graduation[]> = {};
  list.forEach((sport, index) => {
    const data = queries[index]?.data;
    if (data) bySlug[sport.slug] = data;
  });
  const all = Object.values(bySlug).flat();
  return {
    sports: list,
    bySlug,
    all,
    hasAny: all.length > 0,
    isLoading: sports.isLoading || queries.some((query) => query.isLoading),
    error: sports.error ?? queries.find((query) => query.error)?.error ?? null,
  };
}

/** A member's belt shows in the member lists and his own record. */
export async function refreshGraduationsOf(queryClient: QueryClient, userId: number) {
  await Promise.all([
    queryClient.invalidateQueries({ queryKey: graduationKeys.user(userId) }),
    queryClient.invalidateQueries({ queryKey: memberKeys.user(userId) }),
    queryClient.invalidateQueries({ queryKey: memberKeys.all() }),
  ]);
}

export function useCreateGraduation(userId: number) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: ({ sportSlug, body }: { sportSlug: string; body: GraduationBody }) =>
      graduationsApi.createGraduation(userId, sportSlug, body),
    onSuccess: () => refreshGraduationsOf(queryClient, userId),
  });
}

export function useUpdateGraduation(userId: number) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: ({ graduationId, body }: { graduationId: number; body: GraduationBody }) =>
      graduationsApi.updateGraduation(userId, graduationId, body),
    onSuccess: () => refreshGraduationsOf(queryClient, userId),
  });
}

export function useDeleteGraduation(userId: number) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (graduationId: number) => graduationsApi.deleteGraduation(userId, graduationId),
    onSuccess: () => refreshGraduationsOf(queryClient, userId),
  });
}

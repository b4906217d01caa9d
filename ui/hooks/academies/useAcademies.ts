import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { ACADEMIES_QUERY_KEY } from '@/hooks/academies/useCurrentAcademyRefresh';
import { academiesApi, type AcademyFields } from '@/services/academiesApi';

export { ACADEMIES_QUERY_KEY };

/** Every academy the caller may see (the platform administration lists them all). */
export function useAcademies(options: { enabled?: boolean } = {}) {
  return useQuery({
    queryKey: [ACADEMIES_QUERY_KEY],
    queryFn: academiesApi.getAcademies,
    enabled: options.enabled !== false,
  });
}

export function useAcademyDetails(academyId: number | null | undefined) {
  return useQuery({
    queryKey: [ACADEMIES_QUERY_KEY, academyId],
    queryFn: () => academiesApi.getAcademyById(academyId!),
    enabled: academyId !== null && academyId !== undefined,
  });
}

export function useCreateAcademy() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (fields: AcademyFields) => academiesApi.createAcademy(fields),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: [ACADEMIES_QUERY_KEY] }),
  });
}

export function useValidateDraft() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (academyId: number) => academiesApi.validateDraftAcademy(academyId),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: [ACADEMIES_QUERY_KEY] }),
  });
}

export function useUpdateAcademy() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: ({ id, data }: { id: number; data: AcademyFields }) => academiesApi.updateAcademy(id, data),
    onSuccess: async (academy) => {
      await Promise.all([
        queryClient.invalidateQueries({ queryKey: [ACADEMIES_QUERY_KEY] }),
        queryClient.invalidateQueries({ queryKey: [ACADEMIES_QUERY_KEY, academy.id] }),
      ]);
    },
  });
}

export function useDeleteAcademy() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (academyId: number) => academiesApi.deleteAcademy(academyId),
    onSuccess: async (_answer, academyId) => {
      // The academy is gone: its details must not be refetched, only forgotten.
      queryClient.removeQueries({ queryKey: [ACADEMIES_QUERY_KEY, academyId], exact: true });
      await queryClient.invalidateQueries({ queryKey: [ACADEMIES_QUERY_KEY] });
    },
  });
}

/** The owner finished (or outlived) the set-up wizard: the academy stops asking for it. */
export function useCompleteOnboarding() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (academyId: number) => academiesApi.updateAcademy(academyId, { onboarding_completed: true }),
    onSuccess: async (_academy, academyId) => {
      await Promise.all([
        queryClient.invalidateQueries({ queryKey: [ACADEMIES_QUERY_KEY] }),
        queryClient.invalidateQueries({ queryKey: [ACADEMIES_QUERY_KEY, academyId] }),
        queryClient.invalidateQueries({ queryKey: ['user', 'academies'] }),
      ]);
    },
  });
}

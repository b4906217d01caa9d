import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { academyKeys } from '@/hooks/academies/keys';
import { academyQueries } from '@/hooks/academies/queries';
import { academiesApi, type AcademyFields } from '@/services/academiesApi';

/** Every academy the caller may see (the platform administration lists them all). */
export function useAcademies(options: { enabled?: boolean } = {}) {
  return useQuery({ ...academyQueries.list(), enabled: options.enabled !== false });
}

export function useAcademyDetails(academyId: number | null | undefined) {
  return useQuery(academyQueries.detail(academyId));
}

export function useCreateAcademy() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (fields: AcademyFields) => academiesApi.createAcademy(fields),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: academyKeys.all() }),
  });
}

export function useValidateDraft() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (academyId: number) => academiesApi.validateDraftAcademy(academyId),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: academyKeys.all() }),
  });
}

export function useUpdateAcademy() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: ({ id, data }: { id: number; data: AcademyFields }) => academiesApi.updateAcademy(id, data),
    onSuccess: async () => {
      await Promise.all([
        queryClient.invalidateQueries({ queryKey: academyKeys.all() }),
        queryClient.invalidateQueries({ queryKey: academyKeys.ofUser() }),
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
      queryClient.removeQueries({ queryKey: academyKeys.detail(academyId), exact: true });
      await queryClient.invalidateQueries({ queryKey: academyKeys.all() });
    },
  });
}

/** The owner finished (or outlived) the set-up wizard: the academy stops asking for it. */
export function useCompleteOnboarding() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (academyId: number) => academiesApi.updateAcademy(academyId, { onboarding_completed: true }),
    onSuccess: async () => {
      await Promise.all([
        queryClient.invalidateQueries({ queryKey: academyKeys.all() }),
        queryClient.invalidateQueries({ queryKey: academyKeys.ofUser() }),
      ]);
    },
  });
}

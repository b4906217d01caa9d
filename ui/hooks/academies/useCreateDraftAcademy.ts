import { useMutation, useQueryClient } from '@tanstack/react-query';
import { ACADEMIES_QUERY_KEY } from '@/hooks/academies/useCurrentAcademyRefresh';
import { academiesApi, type DraftAcademyData } from '@/services/academiesApi';

/** Files an academy request; the creator becomes the owner of a draft until the platform approves it. */
export function useCreateDraftAcademy() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (draft: DraftAcademyData) => academiesApi.createDraftAcademy(draft),
    onSuccess: () =>
      Promise.all([
        queryClient.invalidateQueries({ queryKey: [ACADEMIES_QUERY_KEY] }),
        queryClient.invalidateQueries({ queryKey: ['auth', 'me'] }),
      ]),
  });
}

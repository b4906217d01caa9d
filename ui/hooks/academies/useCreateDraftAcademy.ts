import { useMutation, useQueryClient } from '@tanstack/react-query';
import { academyKeys } from '@/hooks/academies/keys';
import { refreshUserProfile } from '@/hooks/auth/session';
import { academiesApi, type DraftAcademyData } from '@/services/academiesApi';

/** Files an academy request; the creator becomes the owner of a draft until the platform approves it. */
export function useCreateDraftAcademy() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (draft: DraftAcademyData) => academiesApi.createDraftAcademy(draft),
    onSuccess: () =>
      Promise.all([
        queryClient.invalidateQueries({ queryKey: academyKeys.all() }),
        // The draft is the user's own academy: it lives on the user record.
        refreshUserProfile().catch(() => undefined),
      ]),
  });
}

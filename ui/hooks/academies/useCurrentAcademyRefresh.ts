import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useCallback, useEffect } from 'react';
import { useAuth } from '@/hooks/auth/useAuth';
import { academiesApi } from '@/services/academiesApi';
import { useProfileStore } from '@/stores/profileStore';

export const ACADEMIES_QUERY_KEY = 'academies';

/**
 * The current academy's details, merged into the profile's cache when they arrive, refreshed
 * with the signed-in user whenever the window regains focus (failures ignored).
 */
export function useCurrentAcademyRefresh() {
  const academyId = useProfileStore((state) => state.activeAcademyId);
  const queryClient = useQueryClient();
  const { refreshUserProfile } = useAuth();
  const details = useQuery({
    queryKey: [ACADEMIES_QUERY_KEY, academyId],
    enabled: academyId !== null,
    queryFn: () => academiesApi.getAcademyById(academyId!),
  });

  useEffect(() => {
    if (details.data) useProfileStore.getState().setAcademyInCache(details.data);
  }, [details.data]);

  const refresh = useCallback(() => {
    refreshUserProfile().catch(() => undefined);
    if (academyId !== null)
      void queryClient.invalidateQueries({ queryKey: [ACADEMIES_QUERY_KEY, academyId] });
  }, [academyId, queryClient, refreshUserProfile]);

  useEffect(() => {
    window.addEventListener('focus', refresh);
    return () => window.removeEventListener('focus', refresh);
  }, [refresh]);
}

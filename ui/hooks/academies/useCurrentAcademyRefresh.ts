import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useCallback, useEffect } from 'react';
import { useAuth } from '@/hooks/auth/useAuth';
import { academyKeys } from '@/hooks/academies/keys';
import { academyQueries } from '@/hooks/academies/queries';
import { useProfileStore } from '@/stores/profileStore';

/** How often a screen waiting on someone else's decision asks again. */
export const WAITING_RECHECK_MS = 30_000;

/**
 * The current academy's details, merged into the profile's cache when they arrive, refreshed
 * with the signed-in user at every visit of the screen and whenever the window regains focus or
 * its tab is shown again (failures ignored). While the user
 * waits for a validation (`waiting`), they are also asked again every 30 s, so the screen opens
 * up by itself once the academy or the membership is accepted.
 */
export function useCurrentAcademyRefresh({ waiting = false }: { waiting?: boolean } = {}) {
  const academyId = useProfileStore((state) => state.activeAcademyId);
  const queryClient = useQueryClient();
  const { refreshUserProfile } = useAuth();
  const details = useQuery(academyQueries.detail(academyId));

  useEffect(() => {
    if (details.data) useProfileStore.getState().mergeAcademy(details.data);
  }, [details.data]);

  const refresh = useCallback(() => {
    refreshUserProfile().catch(() => undefined);
    if (academyId !== null) void queryClient.invalidateQueries({ queryKey: academyKeys.detail(academyId) });
  }, [academyId, queryClient, refreshUserProfile]);

  // Every visit of the screen starts from fresh figures (a role or a status may have changed
  // since the session began).
  useEffect(() => {
    refresh();
  }, [refresh]);

  // Coming back to the window or to its browser tab: either may happen without the other.
  useEffect(() => {
    const onVisible = () => {
      if (document.visibilityState === 'visible') refresh();
    };
    window.addEventListener('focus', refresh);
    document.addEventListener('visibilitychange', onVisible);
    return () => {
      window.removeEventListener('focus', refresh);
      document.removeEventListener('visibilitychange', onVisible);
    };
  }, [refresh]);

  useEffect(() => {
    if (!waiting) return;
    const timer = window.setInterval(() => {
      if (document.visibilityState === 'visible') refresh();
    }, WAITING_RECHECK_MS);
    return () => window.clearInterval(timer);
  }, [waiting, refresh]);
}

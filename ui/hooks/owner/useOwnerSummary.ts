import { useQuery } from '@tanstack/react-query';
import { ownerKeys } from '@/hooks/owner/keys';
import { dashboardApi } from '@/services/dashboardApi';

/** The figures behind the owner menu's badges and its "Actions required" rows. */
export function useOwnerSummary(academyId: number | null | undefined, enabled = true) {
  return useQuery({
    queryKey: ownerKeys.summary(academyId),
    queryFn: () => dashboardApi.getSummary(academyId!),
    enabled: enabled && academyId !== null && academyId !== undefined,
    staleTime: 0,
    refetchOnWindowFocus: true,
  });
}

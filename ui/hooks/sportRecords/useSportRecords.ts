import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { useAuth } from '@/hooks/auth/useAuth';
import { REFERENCE_STALE_TIME_MS, useSeedFromStore } from '@/hooks/grades/referenceSeed';
import { memberKeys } from '@/hooks/members/keys';
import {
  federationLicensesApi,
  federationsApi,
  sportProfilesApi,
  userConditionApi,
  type FederationLicenseBody,
  type SportProfileBody,
  type UserConditionBody,
} from '@/services/sportRecordsApi';
import { useReferenceDataStore } from '@/stores/referenceDataStore';
import { useCanViewUserCondition, useCanViewUserFederationLicenses } from './access';
import { sportRecordKeys } from './keys';

const RECORD_STALE_TIME_MS = 300_000;

export function useUserSportProfiles(userId: number | null) {
  return useQuery({
    queryKey: sportRecordKeys.sportProfiles(userId ?? 0),
    queryFn: () => sportProfilesApi.getUserSportProfiles(userId!),
    enabled: userId !== null,
    staleTime: RECORD_STALE_TIME_MS,
  });
}

export function useUpdateSportProfile(userId: number, sportSlug: string) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (body: SportProfileBody) => sportProfilesApi.updateUserSportProfile(userId, sportSlug, body),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: sportRecordKeys.sportProfiles(userId) }),
  });
}

/** Asked only for viewers the service shows the condition to. */
export function useUserCondition(userId: number | null) {
  const allowed = useCanViewUserCondition(userId);
  return useQuery({
    queryKey: sportRecordKeys.condition(userId ?? 0),
    queryFn: () => userConditionApi.getUserCondition(userId!),
    enabled: userId !== null && allowed,
    staleTime: RECORD_STALE_TIME_MS,
  });
}

export function useSetUserCondition(userId: number) {
  const queryClient = useQueryClient();
  const { user, refreshUserProfile } = useAuth();
  return useMutation({
    mutationFn: (body: UserConditionBody) => userConditionApi.setUserCondition(userId, body),
    onSuccess: async () => {
      await Promise.all([
        queryClient.invalidateQueries({ queryKey: sportRecordKeys.condition(userId) }),
        queryClient.invalidateQueries({ queryKey: memberKeys.user(userId) }),
        queryClient.invalidateQueries({ queryKey: memberKeys.all() }),
      ]);
      // The hub and the avatar read the signed-in user's own record.
      if (user?.id === userId) await refreshUserProfile().catch(() => undefined);
    },
  });
}

async function fetchFederations() {
  const federations = await federationsApi.getFederations();
  useReferenceDataStore.getState().setFederations(federations);
  return federations;
}

/** Starts from the stored list and asks the service again on every mount and window focus. */
export function useFederations() {
  const stored = useReferenceDataStore((state) => state.federations);
  const query = useQuery({
    queryKey: sportRecordKeys.federations(),
    queryFn: fetchFederations,
    staleTime: REFERENCE_STALE_TIME_MS,
    initialData: () => useReferenceDataStore.getState().federations ?? undefined,
    initialDataUpdatedAt: 0,
    refetchOnMount: 'always',
    refetchOnWindowFocus: 'always',
  });
  useSeedFromStore(sportRecordKeys.federations(), stored);
  return query;
}

/** Asked only for viewers who may see the member's licences. */
export function useUserFederationLicenses(userId: number | null) {
  const allowed = useCanViewUserFederationLicenses(userId);
  return useQuery({
    queryKey: sportRecordKeys.licenses(userId ?? 0),
    queryFn: () => federationLicensesApi.getLicenses(userId!),
    enabled: userId !== null && allowed,
    staleTime: RECORD_STALE_TIME_MS,
  });
}

function useLicenseRefresh(userId: number) {
  const queryClient = useQueryClient();
  return () =>
    Promise.all([
      queryClient.invalidateQueries({ queryKey: sportRecordKeys.licenses(userId) }),
      queryClient.invalidateQueries({ queryKey: memberKeys.user(userId) }),
    ]);
}

export function useUpsertLicense(userId: number, federationSlug: string) {
  const refresh = useLicenseRefresh(userId);
  return useMutation({
    mutationFn: (body: FederationLicenseBody) =>
      federationLicensesApi.upsertLicense(userId, federationSlug, body),
    onSuccess: refresh,
  });
}

export function useDeleteLicense(userId: number, federationSlug: string) {
  const refresh = useLicenseRefresh(userId);
  return useMutation({
    mutationFn: () => federationLicensesApi.deleteLicense(userId, federationSlug),
    onSuccess: refresh,
  });
}

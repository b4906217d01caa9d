import { queryOptions, useQuery } from '@tanstack/react-query';
import { graduationsApi, type Sport } from '@/services/graduationsApi';
import { useReferenceDataStore } from '@/stores/referenceDataStore';
import { sportKeys } from './keys';
import { REFERENCE_STALE_TIME_MS, useSeedFromStore } from './referenceSeed';

async function fetchSports(): Promise<Sport[]> {
  const sports = await graduationsApi.getSports();
  useReferenceDataStore.getState().setSports(sports);
  return sports;
}

/** The sports list, each answer kept in the reference-data cache. */
export const sportsQueryOptions = () =>
  queryOptions({
    queryKey: sportKeys.all(),
    queryFn: fetchSports,
    staleTime: REFERENCE_STALE_TIME_MS,
  });

/** A sport's name from the list, its id while the list is not there. */
export const sportNameIn = (sports: readonly Sport[] | undefined, id: number): string =>
  sports?.find((sport) => sport.id === id)?.name ?? String(id);

/** Starts from the stored list and asks the service again on every mount and window focus. */
export function useSports() {
  const stored = useReferenceDataStore((state) => state.sports);
  const query = useQuery({
    ...sportsQueryOptions(),
    initialData: () => useReferenceDataStore.getState().sports ?? undefined,
    initialDataUpdatedAt: 0,
    refetchOnMount: 'always',
    refetchOnWindowFocus: 'always',
  });
  useSeedFromStore(sportKeys.all(), stored);
  return query;
}

export function graduatableSports(sports: Sport[] | undefined): Sport[] | undefined {
  return sports?.filter((sport) => sport.canGraduate);
}

export function useGraduatableSports() {
  const sports = useSports();
  return { ...sports, data: graduatableSports(sports.data) };
}

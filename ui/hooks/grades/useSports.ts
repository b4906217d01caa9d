import { useQuery } from '@tanstack/react-query';
import { graduationsApi } from '@/services/graduationsApi';

export const SPORTS_QUERY_KEY = 'sports';

export function useSports() {
  return useQuery({
    queryKey: [SPORTS_QUERY_KEY],
    queryFn: graduationsApi.getSports,
    staleTime: 24 * 60 * 60 * 1000,
    refetchOnMount: 'always',
    refetchOnWindowFocus: 'always',
  });
}

export function useGraduatableSports() {
  const sports = useSports();
  return { ...sports, data: sports.data?.filter((sport) => sport.canGraduate) };
}

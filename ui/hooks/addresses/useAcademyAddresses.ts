import { useQuery } from '@tanstack/react-query';
import { addressesApi } from '@/services/addressesApi';

export const ACADEMY_ADDRESSES_QUERY_KEY = 'academy-addresses';

export function useAcademyAddresses(academyId: number | null | undefined) {
  return useQuery({
    queryKey: [ACADEMY_ADDRESSES_QUERY_KEY, academyId],
    queryFn: () => addressesApi.getAddressesByAcademy(academyId!),
    enabled: academyId != null,
    staleTime: 180_000,
  });
}

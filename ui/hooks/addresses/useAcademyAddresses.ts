import { useQuery } from '@tanstack/react-query';
import { addressKeys } from '@/hooks/addresses/keys';
import { addressesApi } from '@/services/addressesApi';

export function useAcademyAddresses(academyId: number | null | undefined) {
  return useQuery({
    queryKey: addressKeys.academy(academyId),
    queryFn: () => addressesApi.getAddressesByAcademy(academyId!),
    enabled: academyId != null,
    staleTime: 180_000,
  });
}

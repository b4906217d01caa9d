import { useMutation, useQueryClient, type QueryClient } from '@tanstack/react-query';
import { academyKeys } from '@/hooks/academies/keys';
import { addressesApi, type AddressFields } from '@/services/addressesApi';
import { addressKeys } from '@/hooks/addresses/keys';

/** Lists and academy records held by screens not on view are refreshed too: the picker reads them. */
function refreshAcademyPlaces(queryClient: QueryClient, academyId: number) {
  return Promise.all([
    queryClient.invalidateQueries({ queryKey: addressKeys.academy(academyId), refetchType: 'all' }),
    queryClient.invalidateQueries({ queryKey: academyKeys.detail(academyId), refetchType: 'all' }),
  ]);
}

export function useCreateAddress() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: ({ academyId, data }: { academyId: number; data: Partial<AddressFields> }) =>
      addressesApi.createAddress(academyId, data),
    onSuccess: (_, { academyId }) => refreshAcademyPlaces(queryClient, academyId),
  });
}

export function useUpdateAddress() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: ({
      academyId,
      addressId,
      data,
    }: {
      academyId: number;
      addressId: number;
      data: Partial<AddressFields>;
    }) => addressesApi.updateAddress(academyId, addressId, data),
    onSuccess: (_, { academyId }) => refreshAcademyPlaces(queryClient, academyId),
  });
}

export function useDeleteAddress() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: ({ academyId, addressId }: { academyId: number; addressId: number }) =>
      addressesApi.deleteAddress(academyId, addressId),
    onSuccess: (_, { academyId }) => refreshAcademyPlaces(queryClient, academyId),
  });
}

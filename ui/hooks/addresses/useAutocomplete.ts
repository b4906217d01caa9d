import { useQuery } from '@tanstack/react-query';
import { addressKeys } from '@/hooks/addresses/keys';
import { addressesApi } from '@/services/addressesApi';
import type { PlaceSessionToken } from '@/services/places/types';

/** Shorter text is too vague to be worth a search (and, online, a billed request). */
export const PLACE_SEARCH_MIN_LENGTH = 8;

export function autocompleteEnabled(input: string, enabled?: boolean): boolean {
  return enabled ?? input.length >= PLACE_SEARCH_MIN_LENGTH;
}

export function useAutocomplete(input: string, token: PlaceSessionToken | null, enabled?: boolean) {
  const isEnabled = autocompleteEnabled(input, enabled);
  const query = useQuery({
    queryKey: addressKeys.autocomplete(input, JSON.stringify(token)),
    queryFn: () => addressesApi.autocomplete(input, token),
    enabled: isEnabled,
    staleTime: 300_000,
    gcTime: 600_000,
    retry: false,
  });
  return {
    ...query,
    isZeroResults: isEnabled && query.isSuccess && query.data.length === 0,
  };
}

import { useQueryClient, type QueryKey } from '@tanstack/react-query';
import { useEffect } from 'react';

/** Reference lists change rarely: a day-old answer is still good to show. */
export const REFERENCE_STALE_TIME_MS = 24 * 60 * 60 * 1000;

/**
 * Puts a stored list into a query that has no data yet, marked as old so it is fetched anyway.
 * It covers the stored lists arriving after the query started; an answer of the service that
 * came first is never replaced by the stored copy.
 */
export function useSeedFromStore<T>(queryKey: QueryKey, stored: T | undefined | null, enabled = true): void {
  const queryClient = useQueryClient();
  const keyText = JSON.stringify(queryKey);
  useEffect(() => {
    if (!enabled || stored === undefined || stored === null) return;
    const key = JSON.parse(keyText) as QueryKey;
    if (queryClient.getQueryData(key) !== undefined) return;
    queryClient.setQueryData(key, stored, { updatedAt: 0 });
  }, [queryClient, keyText, stored, enabled]);
}

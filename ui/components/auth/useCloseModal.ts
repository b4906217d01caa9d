import { useCanGoBack, useRouter } from '@tanstack/react-router';
import { useCallback } from 'react';

/** Closing a modal screen returns to the screen below it, or to `fallback` when opened directly. */
export function useCloseModal(fallback = '/') {
  const router = useRouter();
  const canGoBack = useCanGoBack();
  return useCallback(() => {
    if (canGoBack) router.history.back();
    else void router.navigate({ to: fallback, replace: true });
  }, [router, canGoBack, fallback]);
}

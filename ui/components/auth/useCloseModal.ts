import { useCanGoBack, useRouter } from '@tanstack/react-router';
import { useCallback } from 'react';
import { modalsOf } from '@/lib/modalScreens';

/**
 * Closing a modal screen returns to the screen below it: Back when it was opened from there,
 * else the same screen without the top modal. A screen opened on its own goes to `fallback`.
 */
export function useCloseModal(fallback = '/') {
  const router = useRouter();
  const canGoBack = useCanGoBack();
  return useCallback(() => {
    const location = router.latestLocation;
    const modals = modalsOf(location.state);
    if (canGoBack) {
      router.history.back();
      return;
    }
    if (modals.length === 0) {
      void router.navigate({ to: fallback, replace: true });
      return;
    }
    void router.navigate({
      to: location.pathname,
      search: location.search,
      state: { modals: modals.slice(0, -1) },
      replace: true,
    } as never);
  }, [router, canGoBack, fallback]);
}

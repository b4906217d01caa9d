import { useCanGoBack, useRouter } from '@tanstack/react-router';
import { useCallback } from 'react';
import { directModalsOf, modalsOf } from '@/lib/modalScreens';

/**
 * Closing a modal screen returns to the screen below it: Back when it was opened from there,
 * else (opened by its address) the same screen without it. A screen shown on its own goes back,
 * or to `fallback` when nothing is behind it.
 */
export function useCloseModal(fallback = '/') {
  const router = useRouter();
  const canGoBack = useCanGoBack();
  return useCallback(() => {
    const location = router.latestLocation;
    const modals = modalsOf(location.state);
    const direct = directModalsOf(location.state);
    if (modals.length === 0) {
      if (canGoBack) router.history.back();
      else void router.navigate({ to: fallback, replace: true });
      return;
    }
    // Opened from the screen below: that screen is the previous history entry.
    if (modals.length > direct) {
      router.history.back();
      return;
    }
    const rest = modals.slice(0, -1);
    void router.navigate({
      to: location.pathname,
      search: location.search,
      state: { modals: rest, directModals: Math.min(direct, rest.length) },
      replace: true,
    } as never);
  }, [router, canGoBack, fallback]);
}

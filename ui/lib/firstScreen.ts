import { firstScreenPath } from '@/components/navigation/signInPath';
import type { router as appRouter } from '@/lib/router';
import { useOnboardingStore } from '@/stores/onboardingStore';
import { useProfileStore } from '@/stores/profileStore';

type PersistedStore = {
  persist: { hasHydrated(): boolean; onFinishHydration(listener: () => void): () => void };
};

function hydrated(store: PersistedStore): Promise<void> {
  if (store.persist.hasHydrated()) return Promise.resolve();
  return new Promise((resolve) => {
    const stop = store.persist.onFinishHydration(() => {
      stop();
      resolve();
    });
  });
}

/**
 * Starts downloading the code of the first screen as soon as the stored profile is known, in
 * parallel with the language's catalogs, the fonts and the session restore, instead of after
 * them. What loads here is what the router would load later; it only comes earlier.
 */
export async function preloadFirstScreen(router: typeof appRouter): Promise<void> {
  try {
    await Promise.all([hydrated(useProfileStore), hydrated(useOnboardingStore)]);
    const path = firstScreenPath(
      window.location.pathname,
      useProfileStore.getState().user !== null,
      useOnboardingStore.getState().hasEverLoggedIn,
    );
    const [routes] = router.getMatchedRoutes(path);
    await Promise.all(routes.map((route) => router.loadRouteChunk(route)));
  } catch {
    // Only an early start: the router loads (and reports) the same chunks when it gets there.
  }
}

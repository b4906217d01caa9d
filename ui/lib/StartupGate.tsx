import { useEffect, useState, useSyncExternalStore, type ReactNode } from 'react';
import { StartScreen } from '@/components/StartScreen';
import { loadFonts } from '@/lib/fonts';
import { useAuthStore } from '@/stores/authStore';
import { useOnboardingStore } from '@/stores/onboardingStore';
import { useProfileStore } from '@/stores/profileStore';

function useFontsSettled(): boolean {
  const [settled, setSettled] = useState(false);
  useEffect(() => {
    let alive = true;
    void loadFonts().then(() => alive && setSettled(true));
    return () => {
      alive = false;
    };
  }, []);
  return settled;
}

function useProfileHydrated(): boolean {
  return useSyncExternalStore(
    (onChange) => useProfileStore.persist.onFinishHydration(onChange),
    () => useProfileStore.persist.hasHydrated(),
  );
}

/**
 * Holds the screens back until the application knows who is there: nothing at all until the
 * fonts have loaded or failed, then the start screen until the stored session, onboarding and
 * profile have loaded and the session restore has settled. The first screen drawn is therefore
 * chosen on the real session, with no flash of the sign-in screen for a signed-in user.
 */
export function StartupGate({ children }: { children: ReactNode }) {
  const fontsSettled = useFontsSettled();
  const sessionLoaded = useAuthStore((state) => state.isHydrated);
  const restoring = useAuthStore((state) => state.isInitializing);
  const onboardingLoaded = useOnboardingStore((state) => state.isHydrated);
  const profileLoaded = useProfileHydrated();

  if (!fontsSettled) return null;
  if (!sessionLoaded || !onboardingLoaded || !profileLoaded || restoring) return <StartScreen />;
  return children;
}

import { createFileRoute, Navigate, Outlet, redirect } from '@tanstack/react-router';
import { ErrorScreen } from '@/components/ErrorScreen';
import { AppFrame } from '@/components/navigation/AppFrame';
import { signInPath } from '@/components/navigation/signInPath';
import { useAuthStore, useIsAuthenticated } from '@/stores/authStore';
import { useHasEverLoggedIn, useOnboardingStore } from '@/stores/onboardingStore';
import { useProfileStore } from '@/stores/profileStore';

/**
 * Every screen of a signed-in user, inside the responsive frame. Nothing is decided while the
 * stored session is being restored; a visitor is sent to sign in.
 */
function ApplicationGroup() {
  const restoring = useAuthStore((state) => state.isInitializing);
  const isAuthenticated = useIsAuthenticated();
  const hasEverLoggedIn = useHasEverLoggedIn();
  if (restoring) return null;
  if (!isAuthenticated) return <Navigate to={signInPath(hasEverLoggedIn) as '/'} replace />;
  return (
    <AppFrame>
      <Outlet />
    </AppFrame>
  );
}

export const Route = createFileRoute('/(app)')({
  // A visitor is sent away before anything of the application loads; the component keeps the
  // same rule for a session that ends while a screen is shown.
  beforeLoad: () => {
    if (useAuthStore.getState().isInitializing || useProfileStore.getState().user !== null) return;
    throw redirect({ to: signInPath(useOnboardingStore.getState().hasEverLoggedIn) as '/', replace: true });
  },
  component: ApplicationGroup,
  errorComponent: ErrorScreen,
});

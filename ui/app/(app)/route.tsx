import { createFileRoute, Navigate, Outlet } from '@tanstack/react-router';
import { ErrorScreen } from '@/components/ErrorScreen';
import { AppFrame } from '@/components/navigation/AppFrame';
import { signInPath } from '@/components/navigation/signInPath';
import { useAuthStore, useIsAuthenticated } from '@/stores/authStore';
import { useHasEverLoggedIn } from '@/stores/onboardingStore';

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
  component: ApplicationGroup,
  errorComponent: ErrorScreen,
});

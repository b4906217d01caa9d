import { createFileRoute, Navigate, Outlet, useLocation } from '@tanstack/react-router';
import { SIGN_IN_SCREENS_OPEN_TO_USERS } from '@/components/navigation/signInPath';
import { useAuthStore, useIsAuthenticated } from '@/stores/authStore';

/**
 * The sign-in screens. Nothing is drawn while the stored session is being restored; a user who
 * is already signed in goes into the application, except on the screens an e-mail link or a
 * legal text may open for him.
 */
function SignInGroup() {
  const restoring = useAuthStore((state) => state.isInitializing);
  const isAuthenticated = useIsAuthenticated();
  const pathname = useLocation({ select: (location) => location.pathname.replace(/\/+$/, '') });
  if (restoring) return null;
  if (isAuthenticated && !SIGN_IN_SCREENS_OPEN_TO_USERS.includes(pathname))
    return <Navigate to="/" replace />;
  return <Outlet />;
}

export const Route = createFileRoute('/(auth)')({
  component: SignInGroup,
});

import { useEffect, useMemo, type ReactNode } from 'react';
import { router } from '@/lib/router';
import { useAuthStore } from '@/stores/authStore';
import { useProfileStore } from '@/stores/profileStore';
import { AuthContext, type AuthContextValue } from './authContext';
import * as session from './session';

session.setSessionNavigation({
  toMfaVerify: (search) => void router.navigate({ to: '/mfa-verify', search }),
  replaceWithHome: () => void router.navigate({ to: '/', replace: true }),
});

let restoreStarted = false;

/** Restores the session once the store has loaded (once per page), then keeps the user fresh. */
function useSessionLifecycle() {
  const isHydrated = useAuthStore((state) => state.isHydrated);

  useEffect(() => {
    if (!isHydrated || restoreStarted) return;
    restoreStarted = true;
    void session.restoreSession();
  }, [isHydrated]);

  useEffect(() => {
    const onVisibility = () => {
      if (document.visibilityState === 'visible') session.refreshOnVisible();
    };
    document.addEventListener('visibilitychange', onVisibility);
    return () => document.removeEventListener('visibilitychange', onVisibility);
  }, []);
}

export function AuthProvider({ children }: { children: ReactNode }) {
  useSessionLifecycle();
  const user = useProfileStore((state) => state.user);
  const isLoading = useAuthStore((state) => state.isLoading);
  const isInitializing = useAuthStore((state) => state.isInitializing);

  const value = useMemo<AuthContextValue>(
    () => ({
      user,
      isLoading,
      isInitializing,
      isAuthenticated: user !== null,
      login: session.login,
      signup: (
        email,
        password,
        firstName,
        lastName,
        birthday,
        beltColor,
        gender,
        weightCategory,
        phoneNumber,
        skip,
      ) =>
        session.signup(
          { email, password, firstName, lastName, birthday, beltColor, gender, weightCategory, phoneNumber },
          { skipNavigation: skip },
        ),
      logout: session.logout,
      refreshUserProfile: session.refreshUserProfile,
      refreshToken: session.refreshToken,
    }),
    [user, isLoading, isInitializing],
  );

  return <AuthContext.Provider value={value}>{children}</AuthContext.Provider>;
}

/**
 * The session's algorithms, outside React so that they can be tested and called from any
 * screen: restore at start, login, sign-up, logout, renewal on demand and profile refresh.
 * `AuthProvider` only wires them to the page's life.
 */
import { PENDING_DEEPLINK_KEY } from '@/constants/deeplink';
import { i18n } from '@/i18n/i18n';
import { analytics, hasAnalyticsConsent } from '@/lib/analytics';
import { loadPageInPlace } from '@/lib/pageLocation';
import { queryClient } from '@/lib/queryClient';
import { isApiError } from '@/services/apiError';
import { setAuthToken, setAuthTokens } from '@/services/apiSession';
import { authApi, isMfaChallenge, type SignupData, type TokenSet, type User } from '@/services/authApi';
import { useAuthStore } from '@/stores/authStore';
import { markEverLoggedIn } from '@/stores/onboardingStore';
import { useProfileStore } from '@/stores/profileStore';
import { isDesktopHost, isWebBrowser } from '@/utils/platform';
import { platformStorage } from '@/utils/platformStorage';
import { destinationAfterSignIn } from './pendingDeepLink';
import { loginFailureMessage, SessionError, signupFailureMessage } from './sessionErrors';

export const RESTORE_TIMEOUT_MS = 5000;

/** Screen changes the session asks for; the router is wired in by the application. */
export interface SessionNavigation {
  toMfaVerify(search: { challengeToken: string; email: string }): void;
  /** Replaces the current screen with the application's home without reloading the page. */
  replaceWithHome(): void;
  /** Replaces the current screen with another path of the application, without reloading. */
  replaceWithPath?(path: string): void;
}

let navigation: SessionNavigation = {
  toMfaVerify: ({ challengeToken, email }) =>
    loadPageInPlace(
      `/mfa-verify?challengeToken=${encodeURIComponent(challengeToken)}&email=${encodeURIComponent(email)}`,
    ),
  replaceWithHome: () => loadPageInPlace('/'),
};

export function setSessionNavigation(next: SessionNavigation): void {
  navigation = next;
}

/**
 * Signing in ends with a full reload, so nothing of a previous visitor stays: at the home
 * screen, or at the screen the visitor was sent away from to sign in (an invitation link).
 */
export async function enterApplication(): Promise<void> {
  loadPageInPlace(await destinationAfterSignIn('/'));
}

/** After sign-up the desktop host changes screen in place; a plain browser reloads. */
export async function enterApplicationAfterSignup(): Promise<void> {
  if (!isDesktopHost()) return enterApplication();
  const destination = await destinationAfterSignIn('/');
  if (destination === '/') navigation.replaceWithHome();
  else if (navigation.replaceWithPath) navigation.replaceWithPath(destination);
  else loadPageInPlace(destination);
}

function storeUser(user: User): void {
  useProfileStore.getState().setUser(user);
}

/** Installs a token set in the API client and the session store; a browser keeps no refresh token. */
function installTokens(tokens: TokenSet): void {
  const refresh = isWebBrowser() ? '' : tokens.refresh_token;
  setAuthTokens(tokens.access_token, refresh || tokens.refresh_token, tokens.expires_at);
  useAuthStore.getState().setTokens(tokens.access_token, refresh, tokens.expires_at);
}

function endSessionLocally(): void {
  useAuthStore.getState().clearAuth();
  setAuthToken(null);
}

function identify(user: User, extra: Record<string, string> = {}): void {
  if (!hasAnalyticsConsent()) return;
  analytics.identify(String(user.id), {
    email: user.email,
    firstName: user.firstName,
    lastName: user.lastName,
    ...extra,
  });
}

function withTimeout<T>(work: Promise<T>, ms: number): Promise<T> {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('Auth initialization timed out')), ms);
    work.then(
      (value) => {
        clearTimeout(timer);
        resolve(value);
      },
      (error: unknown) => {
        clearTimeout(timer);
        reject(error);
      },
    );
  });
}

async function fetchAndStoreUser(): Promise<User> {
  const user = await authApi.getMe();
  storeUser(user);
  return user;
}

/**
 * A plain browser persists no token: when the store remembers a session (its expiry), one
 * renewal through the service's HttpOnly cookie brings the access token back.
 */
async function renewThroughCookie(): Promise<boolean> {
  const { expiresAt } = useAuthStore.getState();
  if (!isWebBrowser() || !expiresAt) return false;
  try {
    const tokens = await authApi.refreshToken(null);
    if (!tokens.access_token) return false;
    installTokens(tokens);
    return true;
  } catch (error) {
    if (isApiError(error) && (error.status === 401 || error.status === 403)) endSessionLocally();
    return false;
  }
}

/** Restores the session once at start; resolves when the first screen may be decided. */
export async function restoreSession(): Promise<void> {
  const auth = useAuthStore.getState();
  const finish = () => useAuthStore.getState().setInitializing(false);
  if (auth.isLoggingOut) return finish();
  if (!auth.token && !(await renewThroughCookie())) return finish();

  const onFailure = (error: unknown) => {
    if (isApiError(error) && error.status === 401) endSessionLocally();
    else console.warn('[Auth] Profile restore failed; keeping the session', error);
  };

  if (useProfileStore.getState().user) {
    finish();
    fetchAndStoreUser().then(markEverLoggedIn, onFailure);
    return;
  }
  try {
    await withTimeout(fetchAndStoreUser(), RESTORE_TIMEOUT_MS);
    markEverLoggedIn();
  } catch (error) {
    onFailure(error);
  } finally {
    finish();
  }
}

/** Fetches the user again when the page comes back into view; failures are ignored. */
export function refreshOnVisible(): void {
  if (!useProfileStore.getState().user || !useAuthStore.getState().token) return;
  fetchAndStoreUser().catch(() => undefined);
}

/** Hands over a token set from a sign-in answer, checking it is complete. */
function acceptTokens(answer: TokenSet): void {
  if (!answer.access_token || !answer.refresh_token) {
    throw new SessionError(i18n.t('errors:auth.invalidResponse'));
  }
  installTokens(answer);
}

export async function login(email: string, password: string): Promise<void> {
  const auth = useAuthStore.getState();
  auth.setLoading(true);
  try {
    let answer;
    try {
      answer = await authApi.login({ login: email, password });
    } catch (error) {
      throw new SessionError(loginFailureMessage(error), { cause: error });
    }
    if (isMfaChallenge(answer)) {
      navigation.toMfaVerify({ challengeToken: answer.challenge_token, email });
      return;
    }
    acceptTokens(answer);
    const user = await fetchAndStoreUser();
    analytics.track('user_logged_in', { user_id: user.id, role: user.role });
    identify(user, user.role ? { role: user.role } : {});
    markEverLoggedIn();
    await enterApplication();
  } finally {
    useAuthStore.getState().setLoading(false);
  }
}

const FIRST_SIGNUP_KEY = 'dojova-first-signup-date';

export async function signup(data: SignupData, options: { skipNavigation?: boolean } = {}): Promise<User> {
  const auth = useAuthStore.getState();
  auth.setLoading(true);
  try {
    let answer;
    try {
      answer = await authApi.register(data);
    } catch (error) {
      throw new SessionError(signupFailureMessage(error), { cause: error });
    }
    if (isMfaChallenge(answer)) throw new SessionError(i18n.t('errors:auth.invalidResponse'));
    acceptTokens(answer);
    const user = await fetchAndStoreUser();
    analytics.track('user_signed_up', { user_id: user.id, role: user.role });
    let firstSignup = await platformStorage.getItem(FIRST_SIGNUP_KEY);
    if (!firstSignup) {
      firstSignup = new Date().toISOString();
      await platformStorage.setItem(FIRST_SIGNUP_KEY, firstSignup);
    }
    identify(user, { firstSignupDate: firstSignup });
    markEverLoggedIn();
    if (!options.skipNavigation) await enterApplicationAfterSignup();
    return user;
  } finally {
    useAuthStore.getState().setLoading(false);
  }
}

/** Completes a second-factor sign-in: the token set is accepted, the user fetched. */
export async function finishMfaLogin(tokens: TokenSet): Promise<void> {
  installTokens(tokens);
  try {
    await fetchAndStoreUser();
    markEverLoggedIn();
  } catch (error) {
    console.warn('Failed to fetch user profile after MFA:', error);
  }
  await enterApplication();
}

export async function logout(): Promise<void> {
  const auth = useAuthStore.getState();
  auth.setIsLoggingOut(true);
  // The notification service forgets the device's push token once device services exist.
  await authApi.logout();
  analytics.track('user_logged_out');
  analytics.reset();
  setAuthToken(null);
  await platformStorage.removeItem(PENDING_DEEPLINK_KEY);
  queryClient.clear();
  useAuthStore.getState().clearAuth();
  useAuthStore.getState().setIsLoggingOut(false);
  loadPageInPlace('/login');
}

export async function refreshToken(): Promise<void> {
  const tokens = await authApi.refreshToken(useAuthStore.getState().refreshToken ?? '');
  installTokens(tokens);
  await fetchAndStoreUser();
}

export async function refreshUserProfile(): Promise<User> {
  return fetchAndStoreUser();
}

export async function deleteAccount(): Promise<void> {
  await authApi.deleteAccount();
  await logout();
}

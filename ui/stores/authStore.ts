import { create } from 'zustand';
import { persist, type PersistStorage, type StorageValue } from 'zustand/middleware';
import { setAuthToken, setAuthTokens } from '@/services/apiSession';
import { useProfileStore } from '@/stores/profileStore';
import { protectedStorage } from '@/stores/sessionSecrets';
import { platformStorage } from '@/utils/platformStorage';

export const AUTH_STORAGE_KEY = 'dojova-auth-storage';
export const PUSH_TOKEN_STORAGE_KEY = 'dojova-push-token';
export const ACCESS_TOKEN_SECRET = 'dojova.session.access-token';
export const REFRESH_TOKEN_SECRET = 'dojova.session.refresh-token';

/**
 * The session store: the token set, the loading flags and the device push token. The tokens
 * persist only in protected storage (see sessionSecrets); everything else persists in the
 * container's local-storage entry.
 */
export interface AuthState {
  token: string | null;
  /** Always empty in a plain browser: there the service's cookie carries the renewal. */
  refreshToken: string | null;
  expiresAt: string | null;
  isLoading: boolean;
  isInitializing: boolean;
  isLoggingOut: boolean;
  isHydrated: boolean;
  pushToken: string | null;
  setToken(token: string | null): void;
  setTokens(token: string, refreshToken: string, expiresAt: string): void;
  setLoading(isLoading: boolean): void;
  setInitializing(isInitializing: boolean): void;
  setIsLoggingOut(isLoggingOut: boolean): void;
  setPushToken(pushToken: string | null): void;
  clearAuth(): void;
}

type PersistedAuth = Pick<AuthState, 'token' | 'refreshToken' | 'expiresAt' | 'isLoggingOut'>;

async function writeSecret(key: string, value: string | null): Promise<void> {
  const store = protectedStorage();
  if (!store) return;
  if (value) await store.set(key, value);
  else await store.remove(key);
}

async function readSecret(key: string): Promise<string | null> {
  const store = protectedStorage();
  return store ? store.get(key) : null;
}

const lastWritten = new Map<string, string | null>();

/**
 * Splits the persisted session: tokens to protected storage (written only when they change),
 * the rest as `{"state": …, "version": 0}` in local storage. A failing protected storage fails
 * the load (the session then starts signed out) rather than falling back to plain text.
 */
const sessionStorage: PersistStorage<PersistedAuth> = {
  async getItem(name) {
    const text = await platformStorage.getItem(name);
    const stored = text ? (JSON.parse(text) as StorageValue<Partial<PersistedAuth>>) : null;
    const [token, refreshToken] = await Promise.all([
      readSecret(ACCESS_TOKEN_SECRET),
      readSecret(REFRESH_TOKEN_SECRET),
    ]);
    lastWritten.set(ACCESS_TOKEN_SECRET, token);
    lastWritten.set(REFRESH_TOKEN_SECRET, refreshToken);
    if (!stored && !token && !refreshToken) return null;
    return {
      version: stored?.version ?? 0,
      state: {
        expiresAt: stored?.state?.expiresAt ?? null,
        isLoggingOut: stored?.state?.isLoggingOut === true,
        token,
        refreshToken,
      },
    };
  },
  async setItem(name, value) {
    const { token, refreshToken, ...rest } = value.state;
    const writes: Promise<void>[] = [];
    for (const [key, secret] of [
      [ACCESS_TOKEN_SECRET, token],
      [REFRESH_TOKEN_SECRET, refreshToken],
    ] as const) {
      if (lastWritten.get(key) === secret) continue;
      lastWritten.set(key, secret);
      writes.push(
        writeSecret(key, secret).catch((error) => console.warn('[Auth] Protected storage failed', error)),
      );
    }
    await Promise.all([
      platformStorage.setItem(name, JSON.stringify({ state: rest, version: value.version ?? 0 })),
      ...writes,
    ]);
  },
  async removeItem(name) {
    lastWritten.clear();
    await Promise.all([
      platformStorage.removeItem(name),
      writeSecret(ACCESS_TOKEN_SECRET, null).catch(() => undefined),
      writeSecret(REFRESH_TOKEN_SECRET, null).catch(() => undefined),
    ]);
  },
};

/**
 * Settles the loaded session, in this order: a failed load only marks the store hydrated; a
 * logout interrupted by a restart stays pending while tokens remain (the next start finishes
 * it) and is cleared otherwise; loaded tokens go to the API client; then the push token.
 */
async function finishLoading(state: AuthState | undefined, error: unknown): Promise<void> {
  const markHydrated = () => useAuthStore.setState({ isHydrated: true });
  if (error || !state) {
    if (error) console.warn('[Auth] Loading the session failed', error);
    markHydrated();
    return;
  }
  if (state.isLoggingOut) {
    if (!state.token && !state.refreshToken) useAuthStore.setState({ isLoggingOut: false });
    markHydrated();
    return;
  }
  if (state.token && state.expiresAt) setAuthTokens(state.token, state.refreshToken, state.expiresAt);
  else if (state.token) setAuthToken(state.token);
  const pushToken = await platformStorage.getItem(PUSH_TOKEN_STORAGE_KEY);
  useAuthStore.setState({ ...(pushToken ? { pushToken } : {}), isHydrated: true });
}

export const useAuthStore = create<AuthState>()(
  persist(
    (set) => ({
      token: null,
      refreshToken: null,
      expiresAt: null,
      isLoading: false,
      isInitializing: true,
      isLoggingOut: false,
      isHydrated: false,
      pushToken: null,
      setToken: (token) => {
        setAuthToken(token);
        set({ token });
      },
      setTokens: (token, refreshToken, expiresAt) => {
        setAuthTokens(token, refreshToken, expiresAt);
        set({ token, refreshToken: refreshToken || null, expiresAt });
      },
      setLoading: (isLoading) => set({ isLoading }),
      setInitializing: (isInitializing) => set({ isInitializing }),
      setIsLoggingOut: (isLoggingOut) => set({ isLoggingOut }),
      setPushToken: (pushToken) => {
        set({ pushToken });
        void (pushToken
          ? platformStorage.setItem(PUSH_TOKEN_STORAGE_KEY, pushToken)
          : platformStorage.removeItem(PUSH_TOKEN_STORAGE_KEY));
      },
      clearAuth: () => {
        useProfileStore.getState().clearProfileState();
        set({ token: null, refreshToken: null, expiresAt: null, pushToken: null, isLoading: false });
        void platformStorage.removeItem(PUSH_TOKEN_STORAGE_KEY);
        setAuthToken(null);
      },
    }),
    {
      name: AUTH_STORAGE_KEY,
      storage: sessionStorage,
      partialize: (state) => ({
        token: state.token,
        refreshToken: state.refreshToken,
        expiresAt: state.expiresAt,
        isLoggingOut: state.isLoggingOut,
      }),
      onRehydrateStorage: () => (state, error) => void finishLoading(state, error),
    },
  ),
);

export const useToken = () => useAuthStore((state) => state.token);
export const useRefreshToken = () => useAuthStore((state) => state.refreshToken);
export const useExpiresAt = () => useAuthStore((state) => state.expiresAt);
export const useIsLoading = () => useAuthStore((state) => state.isLoading);
export const useIsInitializing = () => useAuthStore((state) => state.isInitializing);
export const useIsLoggingOut = () => useAuthStore((state) => state.isLoggingOut);
export const useIsHydrated = () => useAuthStore((state) => state.isHydrated);
export const useIsAuthenticated = () => useProfileStore((state) => state.user !== null);

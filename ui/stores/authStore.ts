import { create } from 'zustand';
import { setAuthToken, setAuthTokens } from '@/services/apiSession';

/**
 * The session store, reduced to what the API client relies on: the token set and `clearAuth`.
 * The session work (persistence in protected storage, loading flags, the push token, clearing
 * the profile store) builds on this same store and keeps these names.
 */
export interface AuthState {
  token: string | null;
  /** Always empty in a plain browser: there the service's cookie carries the renewal. */
  refreshToken: string | null;
  expiresAt: string | null;
  setToken(token: string | null): void;
  setTokens(token: string, refreshToken: string, expiresAt: string): void;
  clearAuth(): void;
}

export const useAuthStore = create<AuthState>()((set) => ({
  token: null,
  refreshToken: null,
  expiresAt: null,
  setToken: (token) => {
    setAuthToken(token);
    set({ token });
  },
  setTokens: (token, refreshToken, expiresAt) => {
    setAuthTokens(token, refreshToken, expiresAt);
    set({ token, refreshToken: refreshToken || null, expiresAt });
  },
  clearAuth: () => {
    set({ token: null, refreshToken: null, expiresAt: null });
    setAuthToken(null);
  },
}));

export const useToken = () => useAuthStore((state) => state.token);
export const useRefreshToken = () => useAuthStore((state) => state.refreshToken);
export const useExpiresAt = () => useAuthStore((state) => state.expiresAt);

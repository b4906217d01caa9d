/**
 * What the API client remembers about the session for the life of the page: the tokens,
 * the access token's expiry, the language sent to the service and the logged-out flag.
 * The session store persists tokens across restarts; this module only holds them in memory
 * so that every request can read them synchronously.
 */
import { DEFAULT_LANGUAGE } from '@/i18n/languages';

interface ApiSessionState {
  accessToken: string | null;
  refreshToken: string | null;
  /** ISO 8601 instant, exactly as the service sent it. */
  expiresAt: string | null;
  language: string;
  /** Set when the session ended; blocks renewals until the next sign-in. */
  loggedOut: boolean;
}

const state: ApiSessionState = {
  accessToken: null,
  refreshToken: null,
  expiresAt: null,
  language: DEFAULT_LANGUAGE,
  loggedOut: false,
};

/** Sets the access token; clearing it means the session is over. */
export function setAuthToken(token: string | null | undefined): void {
  state.accessToken = token ? token : null;
  if (!token) state.loggedOut = true;
}

/**
 * Installs a fresh token set (sign-in, restore, renewal). A renewal answered through the
 * credentials cookie may carry no refresh token; the one already held stays in that case.
 */
export function setAuthTokens(
  accessToken: string | null | undefined,
  refreshToken: string | null | undefined,
  expiresAt: string | null | undefined,
): void {
  state.loggedOut = false;
  state.accessToken = accessToken ? accessToken : null;
  state.expiresAt = expiresAt ? expiresAt : null;
  if (refreshToken || !state.refreshToken) state.refreshToken = refreshToken ? refreshToken : null;
}

export function getInMemoryRefreshToken(): string | null {
  return state.refreshToken;
}

export function getInMemoryAccessToken(): string | null {
  return state.accessToken;
}

export function getInMemoryExpiry(): string | null {
  return state.expiresAt;
}

export function setApiLanguage(language: string): void {
  state.language = language;
}

export function getApiLanguage(): string {
  return state.language;
}

export function isLoggedOut(): boolean {
  return state.loggedOut;
}

export function markLoggedOut(): void {
  state.loggedOut = true;
}

/** A session exists while either token is held. */
export function hasSession(): boolean {
  return state.accessToken !== null || state.refreshToken !== null;
}

import { getApiBaseUrl } from '@/constants/environment';
import { i18n } from '@/i18n/i18n';
import { showAlert } from '@/lib/alerts';
import { loadPageInPlace } from '@/lib/pageLocation';
import { queryClient } from '@/lib/queryClient';
import {
  getInMemoryRefreshToken,
  hasSession,
  isLoggedOut,
  markLoggedOut,
  setAuthTokens,
} from '@/services/apiSession';
import { HttpFailure, sendHttp } from '@/services/httpTransport';
import { useAuthStore } from '@/stores/authStore';
import { isWebBrowser } from '@/utils/platform';

export const REFRESH_PATH = '/api/auth/refresh';

/** Why a renewal did not produce a token. `sessionEnded` means the service refused it for good. */
export class TokenRenewalError extends Error {
  readonly status: number | undefined;
  readonly sessionEnded: boolean;

  constructor(message: string, options: { status?: number; sessionEnded?: boolean; cause?: unknown } = {}) {
    super(message, options.cause === undefined ? undefined : { cause: options.cause });
    this.name = 'TokenRenewalError';
    this.status = options.status;
    this.sessionEnded = options.sessionEnded ?? false;
  }
}

interface TokenSet {
  access_token?: unknown;
  refresh_token?: unknown;
  expires_at?: unknown;
}

let inFlight: Promise<string> | null = null;

function textOrEmpty(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

/**
 * The session is over: tell the user, forget every trace of it and restart the application
 * at the sign-in screen.
 */
function endSession(): void {
  markLoggedOut();
  showAlert({
    title: i18n.t('auth:sessionExpired.title'),
    message: i18n.t('auth:sessionExpired.message'),
    buttons: [{ text: i18n.t('common:buttons.ok') }],
  });
  useAuthStore.getState().clearAuth();
  queryClient.clear();
  loadPageInPlace('/login');
}

async function renewOnce(): Promise<string> {
  if (!hasSession()) throw new TokenRenewalError('No active session to refresh');
  const refreshToken = getInMemoryRefreshToken();
  try {
    // Around `apiClient` on purpose: no bearer of the access token, no `lang`, no normalisation.
    const response = await sendHttp<TokenSet | ''>({
      method: 'POST',
      url: `${getApiBaseUrl()}${REFRESH_PATH}`,
      headers: {
        'Content-Type': 'application/json',
        ...(refreshToken ? { Authorization: `Bearer ${refreshToken}` } : {}),
      },
      body: '{}',
      credentials: 'include',
    });
    const body = response.data || {};
    const accessToken = textOrEmpty(body.access_token);
    const newRefreshToken = textOrEmpty(body.refresh_token);
    const expiresAt = textOrEmpty(body.expires_at);
    if (!accessToken) throw new TokenRenewalError('Invalid refresh response', { status: response.status });
    setAuthTokens(accessToken, newRefreshToken, expiresAt);
    useAuthStore.getState().setTokens(accessToken, isWebBrowser() ? '' : newRefreshToken, expiresAt);
    return accessToken;
  } catch (error) {
    const status = error instanceof HttpFailure ? error.response?.status : undefined;
    if (status === 401 || status === 403) {
      endSession();
      throw new TokenRenewalError('Session expired', { status, sessionEnded: true, cause: error });
    }
    console.warn(`[Token] Refresh failed (status=${status ?? ''}), will retry`);
    if (error instanceof TokenRenewalError) throw error;
    const message = error instanceof Error ? error.message : String(error);
    throw new TokenRenewalError(message, { status, cause: error });
  }
}

/**
 * Renews the access token. At most one renewal runs at a time: every caller during a renewal
 * shares its outcome, so a burst of requests with an expiring token costs one call.
 */
export function renewAccessToken(): Promise<string> {
  if (isLoggedOut()) return Promise.reject(new TokenRenewalError('Already logged out'));
  if (!inFlight) {
    inFlight = renewOnce().finally(() => {
      inFlight = null;
    });
  }
  return inFlight;
}

const PROACTIVE_RETRY_DELAYS_MS = [1000, 2000];

const wait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/** Renewal before a request: three attempts, 1 s then 2 s apart; failure only warns. */
export async function renewWithRetries(): Promise<void> {
  for (let attempt = 0; ; attempt += 1) {
    try {
      await renewAccessToken();
      return;
    } catch (error) {
      const lastAttempt = attempt >= PROACTIVE_RETRY_DELAYS_MS.length;
      const hopeless = error instanceof TokenRenewalError && (error.sessionEnded || isLoggedOut());
      if (lastAttempt || hopeless) {
        console.warn('[Token] Proactive refresh failed after retries');
        return;
      }
      await wait(PROACTIVE_RETRY_DELAYS_MS[attempt]!);
    }
  }
}

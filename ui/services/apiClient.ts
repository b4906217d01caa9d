import axios, { type AxiosError, type AxiosResponse, type InternalAxiosRequestConfig } from 'axios';
import { getApiBaseUrl } from '@/constants/environment';
import { i18n } from '@/i18n/i18n';
import { ApiError } from '@/services/apiError';
import {
  getApiLanguage,
  getInMemoryAccessToken,
  getInMemoryExpiry,
  hasSession,
  isLoggedOut,
} from '@/services/apiSession';
import { getFriendlyErrorMessage } from '@/services/errorMessages';
import { IDEMPOTENCY_HEADER, idempotencyKeyForRequest } from '@/services/idempotency';
import { REFRESH_PATH, TokenRenewalError, renewAccessToken, renewWithRetries } from '@/services/tokenRenewal';

export { getInMemoryRefreshToken, setApiLanguage, setAuthToken, setAuthTokens } from '@/services/apiSession';
export { getApiBaseUrl, getStripeKey } from '@/constants/environment';

/** Calls that must work without a session: no bearer token, no renewal. Matched as substrings. */
export const PUBLIC_ENDPOINTS = [
  '/api/auth/login',
  '/api/auth/signup',
  REFRESH_PATH,
  '/api/auth/forgot-password',
  '/api/auth/login/verify-mfa',
] as const;

/** Renew ahead of time when the access token has less than this left. */
export const PROACTIVE_RENEWAL_MARGIN_MS = 180_000;

export const REQUEST_TIMEOUT_MS = 30_000;

export function isPublicEndpoint(url: string | undefined): boolean {
  return PUBLIC_ENDPOINTS.some((endpoint) => (url ?? '').includes(endpoint));
}

interface ReplayableConfig extends InternalAxiosRequestConfig {
  _replayed?: boolean;
}

const MUTATING_METHODS = new Set(['post', 'put', 'patch', 'delete']);

const networkTransport = axios.getAdapter(axios.defaults.adapter);

function tokenExpiresSoon(): boolean {
  const expiry = getInMemoryExpiry();
  if (!expiry) return false;
  return Date.parse(expiry) - Date.now() < PROACTIVE_RENEWAL_MARGIN_MS;
}

/**
 * Session work happens just before the request leaves, after the synchronous preparation:
 * renewing may take a while, and the preparation must stay synchronous so the idempotency key
 * of the calling mutation is still in scope when it is read.
 */
async function sessionTransport(config: InternalAxiosRequestConfig): Promise<AxiosResponse> {
  if (!isPublicEndpoint(config.url)) {
    if (tokenExpiresSoon() && hasSession() && !isLoggedOut()) await renewWithRetries();
    const token = getInMemoryAccessToken();
    if (token) config.headers.set('Authorization', `Bearer ${token}`);
  }
  return networkTransport(config);
}

/** The caller's query parameters with `lang` set to the current language, whatever it gave. */
function withLanguage(params: unknown): Record<string, unknown> | URLSearchParams {
  if (params instanceof URLSearchParams) {
    const copy = new URLSearchParams(params);
    copy.set('lang', getApiLanguage());
    return copy;
  }
  return { ...(params as Record<string, unknown> | undefined), lang: getApiLanguage() };
}

export const apiClient = axios.create({
  timeout: REQUEST_TIMEOUT_MS,
  withCredentials: true,
  headers: { 'Content-Type': 'application/json' },
  adapter: sessionTransport,
});

apiClient.interceptors.request.use(
  (config) => {
    config.baseURL = getApiBaseUrl();
    config.params = withLanguage(config.params);
    const method = (config.method ?? 'get').toLowerCase();
    if (MUTATING_METHODS.has(method) && !config.headers.has(IDEMPOTENCY_HEADER)) {
      config.headers.set(IDEMPOTENCY_HEADER, idempotencyKeyForRequest());
    }
    return config;
  },
  undefined,
  { synchronous: true },
);

type ErrorBody = {
  message?: unknown;
  error?: unknown;
  errors?: unknown;
};

/** Error answers to binary requests arrive as bytes; read them as the JSON they usually are. */
function readErrorBody(data: unknown): ErrorBody | undefined {
  let value = data;
  if (value instanceof ArrayBuffer || ArrayBuffer.isView(value)) {
    try {
      value = JSON.parse(new TextDecoder().decode(value as ArrayBuffer));
    } catch {
      return undefined;
    }
  }
  return value && typeof value === 'object' ? (value as ErrorBody) : undefined;
}

function serverMessageOf(body: ErrorBody | undefined): string | undefined {
  if (!body) return undefined;
  if (typeof body.message === 'string' && body.message) return body.message;
  if (typeof body.error === 'string' && body.error) return body.error;
  if (body.error && typeof body.error === 'object') {
    const nested = (body.error as { message?: unknown }).message;
    if (typeof nested === 'string' && nested) return nested;
  }
  return undefined;
}

function codeOf(body: ErrorBody | undefined): string | undefined {
  if (!body?.error || typeof body.error !== 'object') return undefined;
  const code = (body.error as { code?: unknown }).code;
  return typeof code === 'string' ? code : code == null ? undefined : String(code);
}

export function toApiError(error: unknown): ApiError {
  if (error instanceof ApiError) return error;
  if (axios.isAxiosError(error)) {
    const answer = (error as AxiosError).response;
    const body = readErrorBody(answer?.data);
    return new ApiError({
      message: getFriendlyErrorMessage(serverMessageOf(body), error.message, answer?.status),
      status: answer?.status ?? 500,
      errors: body?.errors,
      code: codeOf(body),
      cause: error,
    });
  }
  const message = error instanceof Error ? error.message : String(error);
  return new ApiError({ message: getFriendlyErrorMessage(undefined, message), status: 500, cause: error });
}

/**
 * A renewal that failed after a 401 fails the call too. Its own failure travels as `cause`;
 * callers still receive an `ApiError`: 401 when the session is over, 500 with the network text
 * when the service could not be reached.
 */
function renewalFailure(error: unknown): ApiError {
  const ended = error instanceof TokenRenewalError && (error.sessionEnded || isLoggedOut() || !hasSession());
  if (ended) return new ApiError({ message: i18n.t('errors:http.401'), status: 401, cause: error });
  const message = error instanceof Error ? error.message : String(error);
  return new ApiError({ message: getFriendlyErrorMessage(undefined, message), status: 500, cause: error });
}

apiClient.interceptors.response.use(undefined, async (error: unknown) => {
  if (axios.isAxiosError(error) && error.config) {
    const config = error.config as ReplayableConfig;
    const replayable =
      error.response?.status === 401 && !config._replayed && hasSession() && !isPublicEndpoint(config.url);
    if (replayable) {
      config._replayed = true;
      let token: string;
      try {
        token = await renewAccessToken();
      } catch (renewalError) {
        throw renewalFailure(renewalError);
      }
      config.headers.set('Authorization', `Bearer ${token}`);
      return apiClient.request(config);
    }
  }
  throw toApiError(error);
});

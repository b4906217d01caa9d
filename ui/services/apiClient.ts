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
import {
  HttpFailure,
  isRawBody,
  sendHttp,
  type HttpResponse,
  type ResponseType,
} from '@/services/httpTransport';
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

const MUTATING_METHODS = new Set(['post', 'put', 'patch', 'delete']);

/** What a call may add to its request. */
export interface ApiRequestConfig {
  /** Query parameters; `lang` is always set to the current language whatever is given here. */
  params?: Record<string, unknown> | URLSearchParams;
  headers?: Record<string, string>;
  /** Milliseconds; `REQUEST_TIMEOUT_MS` when absent, none when 0. */
  timeout?: number;
  signal?: AbortSignal;
  responseType?: ResponseType;
  /** The body of a `delete` (the other writes take theirs as an argument). */
  data?: unknown;
}

// eslint-disable-next-line @typescript-eslint/no-explicit-any
export type ApiResponse<T = any> = HttpResponse<T>;

function tokenExpiresSoon(): boolean {
  const expiry = getInMemoryExpiry();
  if (!expiry) return false;
  return Date.parse(expiry) - Date.now() < PROACTIVE_RENEWAL_MARGIN_MS;
}

function appendParam(query: URLSearchParams, name: string, value: unknown): void {
  if (value === undefined || value === null) return;
  if (Array.isArray(value)) {
    for (const item of value) appendParam(query, `${name}[]`, item);
  } else if (value instanceof Date) {
    query.append(name, value.toISOString());
  } else if (typeof value === 'object') {
    query.append(name, JSON.stringify(value));
  } else {
    query.append(name, String(value));
  }
}

/** The caller's query parameters with `lang` set to the current language, whatever it gave. */
function queryWithLanguage(params: ApiRequestConfig['params']): URLSearchParams {
  const query = new URLSearchParams();
  if (params instanceof URLSearchParams) {
    params.forEach((value, name) => query.append(name, value));
  } else if (params) {
    for (const [name, value] of Object.entries(params)) appendParam(query, name, value);
  }
  query.set('lang', getApiLanguage());
  return query;
}

function addressOf(url: string, query: URLSearchParams): string {
  const base = getApiBaseUrl();
  const absolute = /^[a-z][a-z\d+\-.]*:\/\//i.test(url) || !base;
  const address = absolute ? url : `${base}/${url.replace(/^\/+/, '')}`;
  return `${address}${address.includes('?') ? '&' : '?'}${query.toString()}`;
}

/** Objects travel as JSON; bytes, files and forms as they are, typed by `fetch`. */
function encodeBody(body: unknown, headers: Headers): BodyInit | undefined {
  if (body === undefined) return undefined;
  if (isRawBody(body)) {
    if (headers.get('Content-Type') === 'application/json') headers.delete('Content-Type');
    return body;
  }
  return typeof body === 'string' ? body : JSON.stringify(body);
}

interface PreparedRequest {
  method: string;
  /** As the caller gave it: what decides whether the call carries the session. */
  path: string;
  url: string;
  headers: Headers;
  body: BodyInit | undefined;
  config: ApiRequestConfig;
}

/**
 * Everything here runs synchronously in the caller's turn: the idempotency key of the calling
 * mutation is only in scope until its first await.
 */
function prepare(method: string, url: string, body: unknown, config: ApiRequestConfig): PreparedRequest {
  const headers = new Headers({ 'Content-Type': 'application/json' });
  for (const [name, value] of Object.entries(config.headers ?? {})) headers.set(name, value);
  if (MUTATING_METHODS.has(method) && !headers.has(IDEMPOTENCY_HEADER)) {
    headers.set(IDEMPOTENCY_HEADER, idempotencyKeyForRequest());
  }
  return {
    method,
    path: url,
    url: addressOf(url, queryWithLanguage(config.params)),
    headers,
    body: encodeBody(body, headers),
    config,
  };
}

function transmit<T>(request: PreparedRequest): Promise<HttpResponse<T>> {
  return sendHttp<T>({
    method: request.method,
    url: request.url,
    headers: request.headers,
    body: request.body,
    timeout: request.config.timeout ?? REQUEST_TIMEOUT_MS,
    signal: request.config.signal,
    responseType: request.config.responseType,
    credentials: 'include',
  });
}

/**
 * Renews ahead of time when the token is about to lapse, and once more after a 401, then
 * replays the call with the same headers (its idempotency key included).
 */
async function send<T>(request: PreparedRequest): Promise<HttpResponse<T>> {
  const guarded = !isPublicEndpoint(request.path);
  if (guarded) {
    if (tokenExpiresSoon() && hasSession() && !isLoggedOut()) await renewWithRetries();
    const token = getInMemoryAccessToken();
    if (token) request.headers.set('Authorization', `Bearer ${token}`);
  }
  try {
    return await transmit<T>(request);
  } catch (error) {
    const refused = error instanceof HttpFailure && error.response?.status === 401;
    if (!(refused && guarded && hasSession())) throw toApiError(error);
  }
  let token: string;
  try {
    token = await renewAccessToken();
  } catch (renewalError) {
    throw renewalFailure(renewalError);
  }
  request.headers.set('Authorization', `Bearer ${token}`);
  try {
    return await transmit<T>(request);
  } catch (error) {
    throw toApiError(error);
  }
}

// eslint-disable-next-line @typescript-eslint/no-explicit-any -- see `HttpResponse`
type Payload = any;

/** Calls to the academy service: answers as `{ data, status, headers }`, failures as `ApiError`. */
export const apiClient = {
  request<T = Payload>(method: string, url: string, body?: unknown, config: ApiRequestConfig = {}) {
    return send<T>(prepare(method.toLowerCase(), url, body, config));
  },
  get<T = Payload>(url: string, config?: ApiRequestConfig) {
    return apiClient.request<T>('get', url, undefined, config);
  },
  delete<T = Payload>(url: string, config?: ApiRequestConfig) {
    return apiClient.request<T>('delete', url, config?.data, config);
  },
  post<T = Payload>(url: string, data?: unknown, config?: ApiRequestConfig) {
    return apiClient.request<T>('post', url, data, config);
  },
  put<T = Payload>(url: string, data?: unknown, config?: ApiRequestConfig) {
    return apiClient.request<T>('put', url, data, config);
  },
  patch<T = Payload>(url: string, data?: unknown, config?: ApiRequestConfig) {
    return apiClient.request<T>('patch', url, data, config);
  },
};

type ErrorBody = {
  message?: unknown;
  error?: unknown;
  errors?: unknown;
};

function readErrorBody(data: unknown): ErrorBody | undefined {
  return data && typeof data === 'object' ? (data as ErrorBody) : undefined;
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
  if (error instanceof HttpFailure) {
    const answer = error.response;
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

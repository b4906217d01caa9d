import { apiClient, type ApiRequestConfig } from '@/services/apiClient';
import { isApiError } from '@/services/apiError';

/**
 * Helpers every service table uses, so that all of them read answers the same way.
 * Operations send exactly one request through `apiClient` and yield the payload; they never
 * show messages (the screen shows the `ApiError`).
 */

function isEmptyBody(body: unknown): boolean {
  return body === undefined || body === null || body === '';
}

/**
 * The payload of an answer: its `data` member, unless that member is absent or falsy (null,
 * false, 0, ''), in which case the whole body is the payload. An empty list or object in
 * `data` is a real payload.
 */
export function unwrap<T>(body: unknown): T {
  if (body && typeof body === 'object' && !Array.isArray(body)) {
    const data = (body as { data?: unknown }).data;
    if (data || (typeof data === 'object' && data !== null)) return data as T;
  }
  return body as T;
}

/** For operations that yield a list: an answer without a body is an empty list. */
export function unwrapList<T>(body: unknown): T[] {
  return isEmptyBody(body) ? [] : unwrap<T[]>(body);
}

/** For operations that yield an optional record: an answer without a body is none. */
export function unwrapOptional<T>(body: unknown): T | null {
  return isEmptyBody(body) ? null : unwrap<T>(body);
}

/** For operations whose resource may legitimately not exist: a 404 yields none. */
export async function absentOn404<T>(operation: Promise<T>): Promise<T | null> {
  try {
    return await operation;
  } catch (error) {
    if (isApiError(error) && error.status === 404) return null;
    throw error;
  }
}

/** Exports and other files: the answer's bytes, untouched. */
export async function downloadBinary(url: string, config: ApiRequestConfig = {}): Promise<ArrayBuffer> {
  const response = await apiClient.get<ArrayBuffer>(url, { ...config, responseType: 'arraybuffer' });
  return response.data;
}

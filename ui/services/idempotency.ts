/**
 * Idempotency keys make retried writes safe: the service answers a repeated key with the
 * answer it gave the first time, so a mutation retried after a lost answer or a time-out
 * cannot apply twice.
 *
 * The mutation layer runs each attempt of one logical mutation inside
 * `runWithIdempotencyKey(key, ...)` with the same key; the API client reads the ambient key
 * when a request is issued. Requests sent outside a mutation get a fresh key each.
 *
 * The key is ambient only during the synchronous start of the attempt, which is where a
 * service-table operation issues its single request. An operation that awaits something
 * before sending would fall back to a fresh key per attempt (still correct, just not
 * deduplicated across retries).
 */

export const IDEMPOTENCY_HEADER = 'Idempotency-Key';

let ambientKey: string | null = null;

/** A random UUID v4. `crypto.randomUUID` is missing outside secure contexts, the host's private origin included. */
export function newIdempotencyKey(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  bytes[6] = (bytes[6]! & 0x0f) | 0x40;
  bytes[8] = (bytes[8]! & 0x3f) | 0x80;
  const hex = Array.from(bytes, (byte) => byte.toString(16).padStart(2, '0')).join('');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

export function runWithIdempotencyKey<T>(key: string, work: () => T): T {
  const previous = ambientKey;
  ambientKey = key;
  try {
    return work();
  } finally {
    ambientKey = previous;
  }
}

/** The key of the mutation attempt being started right now, or a fresh one. */
export function idempotencyKeyForRequest(): string {
  return ambientKey ?? newIdempotencyKey();
}

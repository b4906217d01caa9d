import type { PlaceSessionToken } from './types';

const BASE36 = '0123456789abcdefghijklmnopqrstuvwxyz';

function randomBase36(length: number): string {
  const bytes = new Uint8Array(length);
  globalThis.crypto.getRandomValues(bytes);
  let text = '';
  for (const byte of bytes) text += BASE36[byte % 36];
  return text;
}

/** "session_" + milliseconds since the epoch + "_" + nine base-36 characters. */
export function newPlaceSessionToken(now = Date.now()): PlaceSessionToken {
  return { _id: `session_${now}_${randomBase36(9)}` };
}

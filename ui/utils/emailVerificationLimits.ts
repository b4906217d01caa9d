/**
 * How often the verification e-mail may be sent again from this device: at most 3 times a day
 * per address, 15 minutes apart. The counters live in local storage so that a reload does not
 * hand out fresh sends.
 */
export const EMAIL_VERIFICATION_STORAGE_KEY = '@email_verification_data';
export const EMAIL_RESEND_COOLDOWN_MS = 900_000;
export const EMAIL_RESEND_DAILY_LIMIT = 3;
const DAY_MS = 24 * 60 * 60 * 1000;

export interface VerificationCounter {
  sendCount: number;
  /** Milliseconds since the epoch, or null before the first send. */
  lastSendTime: number | null;
  /** ISO instant from which the day of sends is counted. */
  resetDate: string;
}

export type VerificationCounters = Record<string, VerificationCounter>;

function isCounter(value: unknown): value is VerificationCounter {
  if (!value || typeof value !== 'object') return false;
  const c = value as Record<string, unknown>;
  return (
    typeof c.sendCount === 'number' &&
    (c.lastSendTime === null || typeof c.lastSendTime === 'number') &&
    typeof c.resetDate === 'string'
  );
}

/** Stored text → counters; anything unreadable counts as no sends at all. */
export function parseCounters(text: string | null): VerificationCounters {
  if (!text) return {};
  try {
    const parsed: unknown = JSON.parse(text);
    if (!parsed || typeof parsed !== 'object' || Array.isArray(parsed)) return {};
    const out: VerificationCounters = {};
    for (const [email, value] of Object.entries(parsed)) if (isCounter(value)) out[email] = value;
    return out;
  } catch {
    return {};
  }
}

/**
 * The counter of one address as of `now`: a missing entry reads as no sends; an entry whose
 * day has passed starts again at 0 (the last send time is kept, so the cool-down still holds).
 */
export function counterFor(all: VerificationCounters, email: string, now: number): VerificationCounter {
  const entry = all[email];
  if (!entry) return { sendCount: 0, lastSendTime: null, resetDate: new Date(now).toISOString() };
  const resetAt = Date.parse(entry.resetDate);
  if (Number.isNaN(resetAt) || now - resetAt >= DAY_MS) {
    return { sendCount: 0, lastSendTime: entry.lastSendTime, resetDate: new Date(now).toISOString() };
  }
  return entry;
}

/** Milliseconds left before the next send is allowed by the cool-down (0 when none runs). */
export function cooldownLeft(counter: VerificationCounter, now: number): number {
  if (counter.lastSendTime === null) return 0;
  return Math.max(0, counter.lastSendTime + EMAIL_RESEND_COOLDOWN_MS - now);
}

export function limitReached(counter: VerificationCounter): boolean {
  return counter.sendCount >= EMAIL_RESEND_DAILY_LIMIT;
}

export function afterSend(counter: VerificationCounter, now: number): VerificationCounter {
  return { ...counter, sendCount: counter.sendCount + 1, lastSendTime: now };
}

/** "m:ss", as the countdown shows it. */
export function formatCountdown(ms: number): string {
  const total = Math.ceil(ms / 1000);
  const minutes = Math.floor(total / 60);
  const seconds = total % 60;
  return `${minutes}:${String(seconds).padStart(2, '0')}`;
}

/** The checks and error mapping of the e-mail change dialog, apart from the dialog itself. */

/** Characters, an at sign, characters, a point, characters; no spaces or at signs in them. */
const EMAIL_SHAPE = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

export type EmailProblem = 'email_required' | 'invalid_email_format' | 'email_unchanged';

export function emailProblem(candidate: string, current: string): EmailProblem | null {
  const value = candidate.trim();
  if (!value) return 'email_required';
  if (!EMAIL_SHAPE.test(value)) return 'invalid_email_format';
  if (value.toLowerCase() === current.trim().toLowerCase()) return 'email_unchanged';
  return null;
}

/** The service's codes, in the order they are looked for inside an error's message. */
export const EMAIL_CHANGE_CODES = [
  'email_required',
  'invalid_email_format',
  'email_unchanged',
  'email_already_in_use',
  'rate_limited',
  'daily_limit_exceeded',
  'verification_not_found',
  'already_used',
  'expired',
  'invalid_code',
  'too_many_attempts',
] as const;

/** `emailChangeModal.errors.<code>` for the first code found in the message, else `generic`. */
export function emailChangeErrorKey(message: string | undefined | null): string {
  const text = (message ?? '').toLowerCase();
  const code = EMAIL_CHANGE_CODES.find((candidate) => text.includes(candidate));
  return `emailChangeModal.errors.${code ?? 'generic'}`;
}

/** Remaining time as minutes, a colon and two-digit seconds. */
export function countdown(ms: number): string {
  const seconds = Math.max(0, Math.ceil(ms / 1000));
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
}

/** A birthday at least `years` years before `today` (both "YYYY-MM-DD"). */
export function oldEnough(birthday: string, years: number, today = new Date()): boolean {
  const limit = new Date(Date.UTC(today.getUTCFullYear() - years, today.getUTCMonth(), today.getUTCDate()));
  return birthday <= limit.toISOString().slice(0, 10);
}

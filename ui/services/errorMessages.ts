import { i18n } from '@/i18n/i18n';

/**
 * Turning transport failures into texts a user can act on. Messages written by the service are
 * kept (they are already localized through `lang`); transport jargon is replaced by the
 * catalog's text for the status, or for the kind of network failure.
 */

const TECHNICAL_PATTERNS = [
  /^Request failed with status (?:code )?\d+$/i,
  /^Network Error$/i,
  /^timeout of \d+ms exceeded$/i,
  /ECONNREFUSED/i,
  /ERR_NETWORK/i,
  /ETIMEDOUT/i,
];

export function isTechnicalMessage(text: string | null | undefined): boolean {
  if (!text) return true;
  return TECHNICAL_PATTERNS.some((pattern) => pattern.test(text));
}

export function getMessageForStatusCode(status: number): string {
  const key = `errors:http.${status}`;
  return i18n.exists(key) ? i18n.t(key) : i18n.t('errors:http.default');
}

export function getFriendlyErrorMessage(
  serverMessage: string | null | undefined,
  transportMessage?: string | null,
  status?: number | null,
): string {
  if (serverMessage && !isTechnicalMessage(serverMessage)) return serverMessage;
  if (status) return getMessageForStatusCode(status);
  const transport = transportMessage?.toLowerCase() ?? '';
  if (transport.includes('network')) return i18n.t('errors:http.network');
  if (transport.includes('timeout')) return i18n.t('errors:http.timeout');
  return i18n.t('errors:http.network');
}

/** Screens whose failures deserve a more precise text than the generic status text. */
export type ErrorContext = 'joinAcademy' | 'login' | 'signup' | 'payment';

export function getFriendlyErrorMessageWithContext(
  context: ErrorContext | string,
  message: string | null | undefined,
  transportMessage?: string | null,
  status?: number | null,
): string {
  if (message && !isTechnicalMessage(message)) return message;
  if (status) {
    const key = `errors:context.${context}.${status}`;
    if (i18n.exists(key)) return i18n.t(key);
  }
  return getFriendlyErrorMessage(message, transportMessage, status);
}

/**
 * The service words lock-outs as durations such as "14m59s" or "2h"; users get a sentence
 * in their language with the whole number of minutes or hours.
 */
export function translateRateLimitMessage(text: string | null | undefined): string {
  const match = /(\d+)m(?:\d+s)?|(\d+)h/.exec(text ?? '');
  const hours = match?.[2] ? Number(match[2]) : 0;
  if (hours > 0) return i18n.t('errors:rateLimit.hours', { hours });
  if (match?.[1]) return i18n.t('errors:rateLimit.minutes', { minutes: Number(match[1]) });
  return i18n.t('errors:rateLimit.default');
}

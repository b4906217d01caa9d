import { i18n } from '@/i18n/i18n';
import { isApiError } from '@/services/apiError';
import { translateRateLimitMessage } from '@/services/errorMessages';

/** A failure of a session operation, ready to show. */
export class SessionError extends Error {
  constructor(message: string, options?: { cause?: unknown }) {
    super(message, options);
    this.name = 'SessionError';
  }
}

function statusOf(error: unknown): number | undefined {
  return isApiError(error) ? error.status : undefined;
}

// Transport failures of sign-in and sign-up keep these fixed texts whatever the language.
const LOGIN_UNREACHABLE = 'Impossible de se connecter. Vérifiez votre connexion internet.';
const SIGNUP_UNREACHABLE = 'Impossible de créer le compte. Vérifiez votre connexion internet.';

export function loginFailureMessage(error: unknown): string {
  const status = statusOf(error);
  if (status === 429) return translateRateLimitMessage((error as Error).message);
  if (status === 401) return i18n.t('errors:auth.invalidCredentials');
  return LOGIN_UNREACHABLE;
}

export function signupFailureMessage(error: unknown): string {
  const status = statusOf(error);
  if (status === 429) return translateRateLimitMessage((error as Error).message);
  if (status === 409) return i18n.t('errors:auth.accountExists');
  if (status === 400) return (error as Error).message || i18n.t('errors:auth.invalidData');
  return SIGNUP_UNREACHABLE;
}

/** The rate-limit text, else the failure's own message, else the screen's own text. */
export function codeFailureMessage(error: unknown, fallback: string): string {
  if (statusOf(error) === 429) return translateRateLimitMessage((error as Error).message);
  return (error instanceof Error && error.message) || fallback;
}

export function loginErrorType(message: string): 'invalid_credentials' | 'network_error' | 'unknown' {
  const text = message.toLowerCase();
  if (['invalid', 'credentials', 'unauthorized'].some((word) => text.includes(word)))
    return 'invalid_credentials';
  if (['network', 'timeout', 'fetch'].some((word) => text.includes(word))) return 'network_error';
  return 'unknown';
}

/** Maps the codes a link screen matches in the service's message to its own texts. */
export function linkFailureMessage(
  error: unknown,
  codes: Record<string, string>,
  fallback: string,
): { message: string; code: string } {
  const message = error instanceof Error ? error.message : '';
  for (const [code, text] of Object.entries(codes)) {
    if (code.split('|').some((part) => message.includes(part)))
      return { message: text, code: code.split('|')[0]! };
  }
  return { message: message || fallback, code: 'unknown' };
}

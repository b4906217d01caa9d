import { isApiError } from '@/services/apiError';
import { getFriendlyErrorMessageWithContext, getMessageForStatusCode } from '@/services/errorMessages';

export const JOIN_CODE_MIN_LENGTH = 4;

export type JoinCodeCheck =
  | { ok: true; code: string }
  | {
      ok: false;
      error: { key: 'validation:academyCode.required' | 'validation:academyCode.minLength'; min?: number };
    };

/** The code as it is sent: without the spaces a copy and paste tends to bring along. */
export function checkJoinCode(raw: string): JoinCodeCheck {
  const code = raw.trim();
  if (!code) return { ok: false, error: { key: 'validation:academyCode.required' } };
  if (code.length < JOIN_CODE_MIN_LENGTH) {
    return { ok: false, error: { key: 'validation:academyCode.minLength', min: JOIN_CODE_MIN_LENGTH } };
  }
  return { ok: true, code };
}

export interface JoinFailure {
  /** A wrong code is the user's to fix in the field; anything else deserves an alert. */
  placement: 'field' | 'alert';
  message: string;
}

function statusOf(error: unknown): number | undefined {
  if (isApiError(error)) return error.status;
  const response = (error as { response?: { status?: unknown } } | null)?.response;
  return typeof response?.status === 'number' ? response.status : undefined;
}

export function joinFailure(error: unknown): JoinFailure {
  const status = statusOf(error);
  const raw = error instanceof Error ? error.message : null;
  // A message that only names the status says less than the join screen's own text for it.
  const own = raw && status && raw === getMessageForStatusCode(status) ? null : raw;
  return {
    placement: status === 400 || status === 404 ? 'field' : 'alert',
    message: getFriendlyErrorMessageWithContext('joinAcademy', own, raw, status),
  };
}

/**
 * The one failure shape of every service call. `message` is already localized and fit to show;
 * `status` is the HTTP status, or 500 when no answer came back.
 */
export class ApiError extends Error {
  readonly status: number;
  /** The answer's per-field `errors` member, passed through untouched. */
  readonly errors: unknown;
  /** `error.code` of the answer body when its `error` member is an object. */
  readonly code: string | undefined;

  constructor(init: { message: string; status: number; errors?: unknown; code?: string; cause?: unknown }) {
    super(init.message, init.cause === undefined ? undefined : { cause: init.cause });
    this.name = 'ApiError';
    this.status = init.status;
    this.errors = init.errors;
    this.code = init.code;
  }
}

export function isApiError(value: unknown): value is ApiError {
  return value instanceof ApiError;
}

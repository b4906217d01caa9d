/** An in-application path a screen keeps while the visitor signs in (cleared at logout). */
export const PENDING_DEEPLINK_KEY = '@kora_mobile:pending_deeplink';

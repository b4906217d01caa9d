/**
 * Replaces the current page with another path of the application: a full reload, used when
 * the session ends so that no state of the previous user survives.
 */
export function loadPageInPlace(path: string): void {
  if (typeof window === 'undefined') return;
  window.location.replace(path);
}

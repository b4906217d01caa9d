/**
 * The desktop host injects its bridge object into every page before any script runs,
 * under one of two global names. Its presence is the only reliable sign that we are
 * inside the host rather than in a plain browser.
 */
const BRIDGE_GLOBAL_NAMES = ['__DOJOVA_INTERNALS__', '__DOJOVA__'] as const;

export function isDesktopHost(): boolean {
  if (typeof window === 'undefined') return false;
  const scope = window as unknown as Record<string, unknown>;
  return BRIDGE_GLOBAL_NAMES.some((name) => scope[name] != null);
}

export function isWebBrowser(): boolean {
  return !isDesktopHost();
}

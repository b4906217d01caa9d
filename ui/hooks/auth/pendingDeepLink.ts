import { PENDING_DEEPLINK_KEY } from '@/constants/deeplink';
import { platformStorage } from '@/utils/platformStorage';

const PROBE_ORIGIN = 'https://dojova.invalid';

/**
 * Only paths of this application are followed. "//host", "/\host" and paths hiding tabs or
 * line breaks all resolve to another site, so the test is where the path actually leads.
 */
export function isInAppPath(path: unknown): path is string {
  if (typeof path !== 'string' || !path.startsWith('/') || path.startsWith('//')) return false;
  try {
    return new URL(path, PROBE_ORIGIN).origin === PROBE_ORIGIN;
  } catch {
    return false;
  }
}

/** A screen that needs a signed-in user keeps where the visitor wanted to go. */
export async function storePendingDeepLink(path: string): Promise<void> {
  await platformStorage.setItem(PENDING_DEEPLINK_KEY, path);
}

/**
 * The path kept before signing in, read once: it is removed whatever it holds, and handed back
 * only when it leads inside the application.
 */
export async function takePendingDeepLink(): Promise<string | null> {
  const path = await platformStorage.getItem(PENDING_DEEPLINK_KEY);
  if (path === null) return null;
  await platformStorage.removeItem(PENDING_DEEPLINK_KEY);
  return isInAppPath(path) ? path : null;
}

/** Where to go once signed in: the kept path, else the given default. */
export async function destinationAfterSignIn(fallback = '/'): Promise<string> {
  return (await takePendingDeepLink()) ?? fallback;
}

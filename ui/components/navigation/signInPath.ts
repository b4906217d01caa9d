/** Where a visitor is sent: the login screen if someone signed in on this device before, else the onboarding. */
export function signInPath(hasEverLoggedIn: boolean): string {
  return hasEverLoggedIn ? '/login' : '/onboarding-signup';
}

/** Screens of the sign-in group that a signed-in user may still open (links from e-mails, legal texts…). */
export const SIGN_IN_SCREENS_OPEN_TO_USERS = [
  '/verify-email',
  '/reset-password',
  '/confirm-email-update',
  '/privacy-policy',
  '/terms-of-service',
  '/mfa-verify',
  '/onboarding-signup',
  '/transfer-managed-account',
  '/google-places-search',
];

export const SIGN_IN_SCREENS = [
  '/login',
  '/signup',
  '/onboarding-signup',
  '/mfa-verify',
  '/forgot-password',
  '/reset-password',
  '/verify-email',
  '/confirm-email-update',
  '/transfer-managed-account',
  '/privacy-policy',
  '/terms-of-service',
];

export function isSignInScreen(pathname: string): boolean {
  return SIGN_IN_SCREENS.includes(pathname.replace(/\/+$/, '') || '/');
}

/**
 * The address the first screen will be drawn at: the one asked for, or the sign-in screens for a
 * visitor asking for a screen of the application (the rule of the application group's guard).
 */
export function firstScreenPath(pathname: string, signedIn: boolean, hasEverLoggedIn: boolean): string {
  return signedIn || isSignInScreen(pathname) ? pathname : signInPath(hasEverLoggedIn);
}

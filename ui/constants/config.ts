/** The application's own identity, compared with the versions the service asks for. */
export const Config = {
  version: '1.0.9.40',
  appName: 'Dojova',
} as const;

function setting(value: unknown, fallback: string): string {
  return typeof value === 'string' && value.trim() ? value.trim().replace(/\/+$/, '') : fallback;
}

/** The public web site; its page `/get` offers the latest version for download. */
export const PUBLIC_WEB_URL = setting(import.meta.env.VITE_PUBLIC_WEB_URL, 'https://dojova.app');

/** Where users write when something keeps failing. */
export const CONTACT_EMAIL = setting(import.meta.env.VITE_CONTACT_EMAIL, 'support@dojova.app');

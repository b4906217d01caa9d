/**
 * Build settings of the UI bundle. Both come from Vite's environment at build time
 * (`VITE_API_BASE_URL`, `VITE_STRIPE_PUBLISHABLE_KEY`), so one source tree serves every
 * deployment and no key lives in the code.
 */

/** Where the academy service listens when the bundle is built without an explicit address. */
const LOCAL_SERVICE_ADDRESS = 'http://127.0.0.1:8787';

function readSetting(name: 'VITE_API_BASE_URL' | 'VITE_STRIPE_PUBLISHABLE_KEY'): string {
  const value: unknown = import.meta.env[name];
  return typeof value === 'string' ? value.trim() : '';
}

/** Scheme and host of the academy service, without a trailing slash. Same for every environment. */
export function getApiBaseUrl(): string {
  const configured = readSetting('VITE_API_BASE_URL') || LOCAL_SERVICE_ADDRESS;
  return configured.replace(/\/+$/, '');
}

/** Publishable key of the card processor; empty when the build was not given one. */
export function getStripeKey(): string {
  return readSetting('VITE_STRIPE_PUBLISHABLE_KEY');
}

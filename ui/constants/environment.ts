/**
 * Build settings of the UI bundle. Both come from Vite's environment at build time
 * (`VITE_API_BASE_URL`, `VITE_STRIPE_PUBLISHABLE_KEY`), so one source tree serves every
 * deployment and no key lives in the code.
 */

/** Where the academy service listens by default on this machine. */
const LOCAL_SERVICE_ADDRESS = 'http://127.0.0.1:8787';

function readSetting(name: 'VITE_API_BASE_URL' | 'VITE_STRIPE_PUBLISHABLE_KEY'): string {
  const value: unknown = import.meta.env[name];
  return typeof value === 'string' ? value.trim() : '';
}

/**
 * A bundle built without an address talks to whoever served it when that is a web server (the
 * service serves the bundle to browsers), else to the service's default local address (the
 * desktop host serves the bundle from its own private origin).
 */
function unconfiguredAddress(): string {
  if (typeof window !== 'undefined' && /^https?:$/.test(window.location?.protocol ?? '')) {
    return window.location.origin;
  }
  return LOCAL_SERVICE_ADDRESS;
}

/**
 * The address the desktop host was told to use (its DOJOVA_SERVICE_URL), handed over before the
 * bundle runs: an installed program can be pointed at another service without rebuilding it.
 */
function hostAddress(): string {
  if (typeof window === 'undefined') return '';
  const value: unknown = (window as { __DOJOVA_SERVICE_URL__?: unknown }).__DOJOVA_SERVICE_URL__;
  return typeof value === 'string' ? value.trim() : '';
}

/** Scheme and host of the academy service, without a trailing slash. Same for every environment. */
export function getApiBaseUrl(): string {
  const address = hostAddress() || readSetting('VITE_API_BASE_URL') || unconfiguredAddress();
  return address.replace(/\/+$/, '');
}

/** Publishable key of the card processor; empty when the build was not given one. */
export function getStripeKey(): string {
  return readSetting('VITE_STRIPE_PUBLISHABLE_KEY');
}

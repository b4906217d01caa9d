/**
 * Where the session's tokens persist. They are credentials, so they never go to the web view's
 * local storage: inside the desktop host they go to the host's protected storage (the system
 * keyring, or its encrypted file), and a plain browser keeps them in memory only and renews
 * through the service's HttpOnly cookie.
 */
import { hostBridge } from '@/services/desktop/bridge';
import { desktopSecureStorage } from '@/services/desktop/secureStorage';

export interface SecretStore {
  get(key: string): Promise<string | null>;
  set(key: string, value: string): Promise<void>;
  remove(key: string): Promise<void>;
}

let override: SecretStore | null | undefined;

/** The protected storage of this platform, or null where there is none (plain browser). */
export function protectedStorage(): SecretStore | null {
  if (override !== undefined) return override;
  return hostBridge() ? desktopSecureStorage : null;
}

/** Tests stand in for the host's storage; `undefined` restores the platform's own. */
export function setProtectedStorageForTests(store: SecretStore | null | undefined): void {
  override = store;
}

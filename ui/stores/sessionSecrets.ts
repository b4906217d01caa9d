/**
 * Where the session's tokens persist. They are credentials, so they never go to the web view's
 * local storage: inside the desktop host they go to the host's protected storage (the system
 * keyring, or its encrypted file), and a plain browser keeps them in memory only and renews
 * through the service's HttpOnly cookie.
 */
export interface SecretStore {
  get(key: string): Promise<string | null>;
  set(key: string, value: string): Promise<void>;
  remove(key: string): Promise<void>;
}

interface HostBridge {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
}

function hostBridge(): HostBridge | null {
  if (typeof window === 'undefined') return null;
  const scope = window as unknown as Record<string, unknown>;
  const bridge = (scope.__DOJOVA_INTERNALS__ ?? scope.__DOJOVA__) as Partial<HostBridge> | undefined;
  return bridge && typeof bridge.invoke === 'function' ? (bridge as HostBridge) : null;
}

/** The host's protected storage, through its `secure-storage` commands. */
function desktopSecureStorage(bridge: HostBridge): SecretStore {
  return {
    async get(key) {
      const value = await bridge.invoke('plugin:secure-storage|get', { key });
      return typeof value === 'string' ? value : null;
    },
    async set(key, value) {
      await bridge.invoke('plugin:secure-storage|set', { key, value });
    },
    async remove(key) {
      await bridge.invoke('plugin:secure-storage|remove', { key });
    },
  };
}

let override: SecretStore | null | undefined;

/** The protected storage of this platform, or null where there is none (plain browser). */
export function protectedStorage(): SecretStore | null {
  if (override !== undefined) return override;
  const bridge = hostBridge();
  return bridge ? desktopSecureStorage(bridge) : null;
}

/** Tests stand in for the host's storage; `undefined` restores the platform's own. */
export function setProtectedStorageForTests(store: SecretStore | null | undefined): void {
  override = store;
}

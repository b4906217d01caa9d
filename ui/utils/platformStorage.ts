/**
 * Asynchronous access to the web view's local storage. Storage can be missing, full or
 * forbidden (private windows, locked-down profiles); the application must still run, so
 * every failure is swallowed: reads yield null and writes do nothing.
 */
function storage(): Storage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null;
  }
}

export const platformStorage = {
  async getItem(key: string): Promise<string | null> {
    try {
      return storage()?.getItem(key) ?? null;
    } catch {
      return null;
    }
  },
  async setItem(key: string, value: string): Promise<void> {
    try {
      storage()?.setItem(key, value);
    } catch {
      // Persistence is best effort; the in-memory state stays authoritative.
    }
  },
  async removeItem(key: string): Promise<void> {
    try {
      storage()?.removeItem(key);
    } catch {
      // Same as setItem: nothing to recover.
    }
  },
};

import { invoke } from './bridge';

/**
 * The host's protected storage for the session's tokens: the system keyring (or its encrypted
 * file) on Linux, DPAPI on Windows. Only the main window may use it.
 */
export const desktopSecureStorage = {
  async get(key: string): Promise<string | null> {
    const value = await invoke<unknown>('plugin:secure-storage|get', { key });
    return typeof value === 'string' ? value : null;
  },
  async set(key: string, value: string): Promise<void> {
    await invoke('plugin:secure-storage|set', { key, value });
  },
  async remove(key: string): Promise<void> {
    await invoke('plugin:secure-storage|remove', { key });
  },
};

import { afterEach, describe, expect, it, vi } from 'vitest';
import type { SecretStore } from '@/stores/sessionSecrets';

const AUTH_KEY = 'dojova-auth-storage';
const ACCESS = 'dojova.session.access-token';
const REFRESH = 'dojova.session.refresh-token';

afterEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
});

/** A protected storage standing in for the host's keyring. */
function keyring(initial: Record<string, string> = {}, failing = false) {
  const values = new Map(Object.entries(initial));
  const store: SecretStore = {
    get: async (key) => {
      if (failing) throw new Error('keyring locked');
      return values.get(key) ?? null;
    },
    set: async (key, value) => void values.set(key, value),
    remove: async (key) => void values.delete(key),
  };
  return { store, values };
}

function storeLocally(state: Record<string, unknown>) {
  localStorage.setItem(AUTH_KEY, JSON.stringify({ state, version: 0 }));
}

/** Loads the session store as a fresh page would, on the desktop host (keyring) or in a browser (null). */
async function loadSession(secrets: SecretStore | null) {
  vi.resetModules();
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  (await import('@/stores/sessionSecrets')).setProtectedStorageForTests(secrets);
  const { useAuthStore } = await import('@/stores/authStore');
  const apiSession = await import('@/services/apiSession');
  await vi.waitFor(() => expect(useAuthStore.getState().isHydrated).toBe(true));
  return { store: useAuthStore, apiSession };
}

const later = new Date(Date.now() + 3_600_000).toISOString();

describe('loading the session store', () => {
  it('hands a stored token set to the API client', async () => {
    storeLocally({ expiresAt: later, isLoggingOut: false });
    const { store, apiSession } = await loadSession(keyring({ [ACCESS]: 'acc', [REFRESH]: 'ref' }).store);

    expect(store.getState()).toMatchObject({ token: 'acc', refreshToken: 'ref', expiresAt: later });
    expect(apiSession.getInMemoryAccessToken()).toBe('acc');
    expect(apiSession.getInMemoryRefreshToken()).toBe('ref');
    expect(apiSession.getInMemoryExpiry()).toBe(later);
  });

  it('hands a token without expiry alone', async () => {
    const { apiSession } = await loadSession(keyring({ [ACCESS]: 'acc' }).store);
    expect(apiSession.getInMemoryAccessToken()).toBe('acc');
    expect(apiSession.getInMemoryExpiry()).toBeNull();
  });

  it.each<{ tokens: Record<string, string>; stillLoggingOut: boolean }>([
    { tokens: {}, stillLoggingOut: false },
    { tokens: { [ACCESS]: 'acc' }, stillLoggingOut: true },
    { tokens: { [REFRESH]: 'ref' }, stillLoggingOut: true },
  ])(
    'finishes an interrupted logout only once no token is left ($tokens)',
    async ({ tokens, stillLoggingOut }) => {
      storeLocally({ expiresAt: later, isLoggingOut: true });
      const { store, apiSession } = await loadSession(keyring(tokens).store);

      expect(store.getState().isLoggingOut).toBe(stillLoggingOut);
      // The tokens of an unfinished logout never reach the API client.
      expect(apiSession.getInMemoryAccessToken()).toBeNull();
    },
  );

  it('starts signed out when the protected storage cannot be read', async () => {
    storeLocally({ expiresAt: later, isLoggingOut: false });
    const { store, apiSession } = await loadSession(keyring({ [ACCESS]: 'acc' }, true).store);
    expect(store.getState().token).toBeNull();
    expect(apiSession.getInMemoryAccessToken()).toBeNull();
  });

  it('reads the push token from its own item', async () => {
    localStorage.setItem('dojova-push-token', 'push-1');
    const { store } = await loadSession(null);
    expect(store.getState().pushToken).toBe('push-1');
  });
});

describe('where the tokens are kept', () => {
  it('keeps them out of local storage on the desktop host, in the protected storage instead', async () => {
    const { store: secrets, values } = keyring();
    const { store } = await loadSession(secrets);

    store.getState().setTokens('acc-1', 'ref-1', later);

    await vi.waitFor(() => expect(values.get(REFRESH)).toBe('ref-1'));
    expect(values.get(ACCESS)).toBe('acc-1');
    expect(JSON.parse(localStorage.getItem(AUTH_KEY)!)).toEqual({
      state: { expiresAt: later, isLoggingOut: false },
      version: 0,
    });
  });

  it('never writes a token to disk in a plain browser', async () => {
    const { store } = await loadSession(null);
    store.getState().setTokens('acc-1', '', later);
    store.getState().setIsLoggingOut(false);
    await new Promise((resolve) => setTimeout(resolve, 0));

    const everything = Object.keys(localStorage)
      .map((key) => localStorage.getItem(key))
      .join('\n');
    expect(everything).not.toContain('acc-1');
    expect(store.getState().refreshToken).toBeNull();
  });

  it('forgets tokens, push token and the signed-in user on clearAuth', async () => {
    const { store: secrets, values } = keyring();
    const { store, apiSession } = await loadSession(secrets);
    const { useProfileStore } = await import('@/stores/profileStore');
    useProfileStore
      .getState()
      .setUser({ id: 1, email: 'a@b.c', firstName: 'A', lastName: 'B', user_roles: [] });
    store.getState().setTokens('acc-1', 'ref-1', later);
    store.getState().setPushToken('push-1');

    store.getState().clearAuth();

    await vi.waitFor(() => expect(values.size).toBe(0));
    expect(store.getState()).toMatchObject({
      token: null,
      refreshToken: null,
      expiresAt: null,
      pushToken: null,
    });
    expect(localStorage.getItem('dojova-push-token')).toBeNull();
    expect(useProfileStore.getState().user).toBeNull();
    expect(apiSession.isLoggedOut()).toBe(true);
  });
});

import { afterAll, afterEach, beforeAll, expect, vi } from 'vitest';
import { FakeService, type FakeRoute } from './fakeService';

/**
 * One fake service for the whole test file, started before its first test and stopped after its
 * last. Every test leaves the environment, globals, spies and clock as it found them, so the next
 * fresh page starts from nothing.
 *
 * Call it at the top of the file; `vi.mock` calls stay in the file itself (they are hoisted there).
 */
export function setUpFakeService(): FakeService {
  const service = new FakeService();
  beforeAll(() => service.start());
  afterAll(() => service.stop());
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllEnvs();
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });
  return service;
}

/**
 * Forgets every module loaded so far (a fresh page) and points the API client of the modules
 * loaded next at `service`, which answers with `route` and has forgotten earlier requests.
 */
export function freshPageAgainst(service: FakeService, route: FakeRoute): void {
  vi.resetModules();
  vi.stubEnv('VITE_API_BASE_URL', service.baseUrl);
  service.requests.length = 0;
  service.route = route;
}

/**
 * Waits until the fresh page has English texts and has read its stored session, as the
 * application does before its first screen. Returns the auth store of that page.
 */
export async function settledInEnglish() {
  await (await import('@/i18n/i18n')).applyCatalogLanguage('en');
  const { useAuthStore } = await import('@/stores/authStore');
  await vi.waitFor(() => expect(useAuthStore.getState().isHydrated).toBe(true));
  return useAuthStore;
}

/** Local storage of a page, in memory (the service is reached without a browser's CORS rules). */
export function memoryStorage(): Storage {
  const items = new Map<string, string>();
  return {
    get length() {
      return items.size;
    },
    clear: () => items.clear(),
    getItem: (key) => items.get(key) ?? null,
    key: (index) => [...items.keys()][index] ?? null,
    removeItem: (key) => void items.delete(key),
    setItem: (key, value) => void items.set(key, String(value)),
  };
}

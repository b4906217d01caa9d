import { afterEach, describe, expect, it, vi } from 'vitest';

afterEach(() => {
  vi.restoreAllMocks();
  localStorage.clear();
});

describe('useEnvironmentStore', () => {
  it('forgets a stored "dev" choice when it loads', async () => {
    vi.resetModules();
    localStorage.setItem('kora-environment-storage', '{"state":{"environment":"dev"},"version":0}');
    const { useEnvironmentStore } = await import('@/stores/environmentStore');

    await vi.waitFor(() => expect(useEnvironmentStore.getState().isHydrated).toBe(true));
    expect(useEnvironmentStore.getState().environment).toBe('prod');

    useEnvironmentStore.getState().setEnvironment('dev');
    await vi.waitFor(() =>
      expect(localStorage.getItem('kora-environment-storage')).toBe(
        '{"state":{"environment":"dev"},"version":0}',
      ),
    );
  });
});

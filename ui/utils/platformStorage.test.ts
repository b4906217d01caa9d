import { afterEach, describe, expect, it, vi } from 'vitest';
import { platformStorage } from '@/utils/platformStorage';

afterEach(() => {
  vi.restoreAllMocks();
  localStorage.clear();
});

describe('platformStorage', () => {
  it('reads back what it wrote and forgets what it removed', async () => {
    await platformStorage.setItem('k', 'v');
    await expect(platformStorage.getItem('k')).resolves.toBe('v');
    await platformStorage.removeItem('k');
    await expect(platformStorage.getItem('k')).resolves.toBeNull();
  });

  it('swallows every storage failure', async () => {
    for (const method of ['getItem', 'setItem', 'removeItem'] as const) {
      vi.spyOn(Storage.prototype, method).mockImplementation(() => {
        throw new DOMException('denied', 'SecurityError');
      });
    }
    await expect(platformStorage.getItem('k')).resolves.toBeNull();
    await expect(platformStorage.setItem('k', 'v')).resolves.toBeUndefined();
    await expect(platformStorage.removeItem('k')).resolves.toBeUndefined();
  });
});

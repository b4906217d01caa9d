import { describe, expect, it } from 'vitest';
import { fetchAllPages, type PageRequest } from '@/utils/schedule/allPages';

/** A paged list of `total` numbered items, recording the pages asked for. */
function fakeService(total: number) {
  const asked: PageRequest[] = [];
  const fetchPage = async (request: PageRequest) => {
    asked.push(request);
    const first = (request.page - 1) * request.perPage;
    return Array.from({ length: Math.max(0, Math.min(request.perPage, total - first)) }, (_, i) => first + i);
  };
  return { asked, fetchPage };
}

describe('fetchAllPages', () => {
  it.each([
    ['an empty list', 0, 1],
    ['less than a page', 999, 1],
    ['exactly one page', 1000, 2],
    ['a long history', 2500, 3],
  ])('reads %s in full', async (_name, total, pages) => {
    const service = fakeService(total);
    const result = await fetchAllPages(service.fetchPage);
    expect(result.complete).toBe(true);
    expect(result.items).toHaveLength(total);
    expect(result.items.every((item, i) => item === i)).toBe(true);
    expect(service.asked).toEqual(Array.from({ length: pages }, (_, i) => ({ page: i + 1, perPage: 1000 })));
  });

  it('stops at the page limit when every page comes back full, and says so', async () => {
    const fullPage = async () => [1, 2];
    expect(await fetchAllPages(fullPage, 2, 3)).toEqual({ items: [1, 2, 1, 2, 1, 2], complete: false });
  });

  it('fails when a page fails', async () => {
    const service = fakeService(2500);
    const failing = async (request: PageRequest) => {
      if (request.page === 2) throw new Error('Network Error');
      return service.fetchPage(request);
    };
    await expect(fetchAllPages(failing)).rejects.toThrow('Network Error');
  });
});

/** The enrolled list reads the academy's classes in pages of this size. */
export const ENROLLED_PAGE_SIZE = 1000;
/** A walk stops here even if every page comes back full, so a service that ignores `page` cannot hold it forever. */
export const MAX_PAGES = 100;

export interface PageRequest {
  page: number;
  perPage: number;
}

export type PageFetcher<T> = (request: PageRequest) => Promise<readonly T[]>;

export interface AllPages<T> {
  items: T[];
  /** False when the walk stopped at `MAX_PAGES` with more left to read. */
  complete: boolean;
}

/**
 * Every item of a paged list, pages read one after the other from page 1 until one comes back
 * short: one page of a thousand cut a long-standing member's history. A page that fails fails
 * the whole walk, so a partial list never passes for the whole one.
 */
export async function fetchAllPages<T>(
  fetchPage: PageFetcher<T>,
  perPage: number = ENROLLED_PAGE_SIZE,
  maxPages: number = MAX_PAGES,
): Promise<AllPages<T>> {
  const items: T[] = [];
  for (let page = 1; page <= maxPages; page++) {
    const batch = await fetchPage({ page, perPage });
    items.push(...batch);
    if (batch.length < perPage) return { items, complete: true };
  }
  return { items, complete: false };
}

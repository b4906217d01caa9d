/**
 * The rows of consecutive pages, each once. A member who joins or leaves while the list is read
 * shifts the pages after him, and the same row can then come back on the next page.
 */
export function uniqueRows<T>(pages: readonly (readonly T[])[], keyOf: (row: T) => number | string): T[] {
  const seen = new Set<number | string>();
  const rows: T[] = [];
  for (const page of pages)
    for (const row of page) {
      const key = keyOf(row);
      if (seen.has(key)) continue;
      seen.add(key);
      rows.push(row);
    }
  return rows;
}

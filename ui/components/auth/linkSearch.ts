/** The `id` and `token` of an e-mailed link, kept only when present. */
export interface LinkSearch {
  id?: string;
  token?: string;
}

export function validateLinkSearch(search: Record<string, unknown>): LinkSearch {
  const text = (value: unknown) =>
    typeof value === 'string' || typeof value === 'number' ? String(value) : '';
  return {
    ...(text(search.id) ? { id: text(search.id) } : {}),
    ...(text(search.token) ? { token: text(search.token) } : {}),
  };
}

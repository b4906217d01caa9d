/** A positive whole number from a query value, else none. */
export function readPositiveId(value: unknown): number | undefined {
  const id = Number(value);
  return value != null && value !== '' && Number.isInteger(id) && id > 0 ? id : undefined;
}

export function readText(value: unknown): string | undefined {
  if (typeof value === 'string') return value;
  if (typeof value === 'number') return String(value);
  return undefined;
}

/** What became of a creation followed by its photo: the record, and the photo's failure if any. */
export interface CreatedWithPhoto<T> {
  created: T;
  photoError: Error | null;
}

/**
 * Runs `create`, then `attach` on what it created. A failing creation fails the whole; a
 * failing photo does not: the record exists and the caller tells the user what was lost.
 */
export async function createThenAttachPhoto<T>(
  create: () => Promise<T>,
  attach: ((created: T) => Promise<unknown>) | null,
): Promise<CreatedWithPhoto<T>> {
  const created = await create();
  if (!attach) return { created, photoError: null };
  try {
    await attach(created);
    return { created, photoError: null };
  } catch (error) {
    return { created, photoError: error instanceof Error ? error : new Error(String(error)) };
  }
}

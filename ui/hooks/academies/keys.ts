/**
 * Query keys of the academies: `academies` for the list and each academy's details, and the
 * user's own academies for the choosers. Invalidating a prefix below reaches every key under it.
 */
export const academyKeys = {
  all: () => ['academies'] as const,
  list: () => ['academies', 'list'] as const,
  detail: (academyId: number | null | undefined) => ['academies', academyId] as const,
  /** Every user's list of academies (there is one per signed-in user and set of ids). */
  ofUser: () => ['user', 'academies'] as const,
  userList: (userId: number | null, academyIds: number[]) =>
    ['user', 'academies', userId, academyIds] as const,
};

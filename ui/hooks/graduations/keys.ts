/** Query keys of a member's graduations, one list per sport. */
export const graduationKeys = {
  all: () => ['graduations'] as const,
  user: (userId: number) => ['graduations', userId] as const,
  bySport: (userId: number, sportSlug: string) => ['graduations', userId, sportSlug] as const,
};

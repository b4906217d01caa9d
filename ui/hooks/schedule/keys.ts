type Id = number | null | undefined;

/**
 * Query keys of the home schedule. They sit under "classes" so that every class change (join,
 * leave, cancel, a class created from a rule) refreshes the schedule with the other class lists.
 */
export const scheduleKeys = {
  all: () => ['classes', 'schedule'] as const,
  window: (academyId: Id, from: string | undefined, to: string | undefined, perPage: number) =>
    ['classes', 'schedule', academyId, from, to, perPage] as const,
  enrolled: (academyId: Id) => ['classes', 'schedule', 'enrolled', academyId] as const,
};

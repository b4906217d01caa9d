/** Query keys of an academy's graduation paths, their progress figures and federation updates. */
export const graduationPathKeys = {
  /** Every path, list, pending update and adoptable template of every academy. */
  all: () => ['graduation-paths'] as const,
  lists: () => ['graduation-paths', 'list'] as const,
  list: (academyId: number, sportId?: number) =>
    ['graduation-paths', 'list', academyId, sportId ?? null] as const,
  path: (academyId: number, pathId: number) => ['graduation-paths', academyId, pathId] as const,
  stats: (academyId: number, pathId: number) => ['graduation-path-stats', academyId, pathId] as const,
  students: (academyId: number, pathId: number, filters?: object) =>
    filters === undefined
      ? (['graduation-path-students', academyId, pathId] as const)
      : (['graduation-path-students', academyId, pathId, filters] as const),
  progress: (academyId: number, pathId: number, userId: number) =>
    ['graduation-path-progress', academyId, pathId, userId] as const,
  analytics: (academyId: number, sportId: number) =>
    ['graduation-path-analytics', academyId, sportId] as const,
  pendingUpdate: (academyId: number, pathId: number) =>
    ['graduation-paths', 'pending-update', academyId, pathId] as const,
  pendingUpdates: (academyId: number) => ['graduation-paths', 'pending-updates', academyId] as const,
  adoptableTemplates: (academyId: number) => ['graduation-paths', 'adoptable-templates', academyId] as const,
  templates: () => ['graduation-path-templates'] as const,
};

/** Query keys of the owner area's own figures. */
export const ownerKeys = {
  summary: (academyId: number | null | undefined) => ['dashboard-summary', academyId] as const,
};

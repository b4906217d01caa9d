/** Query keys of a member's sporting record, and the federations list. */
export const sportRecordKeys = {
  sportProfiles: (userId: number) => ['user-sport-profiles', userId] as const,
  condition: (userId: number) => ['user-condition', userId] as const,
  federations: () => ['federations'] as const,
  licenses: (userId: number) => ['federation-licenses', userId] as const,
};

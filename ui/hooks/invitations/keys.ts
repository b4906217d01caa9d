export const invitationKeys = {
  academy: (academyId: number | null | undefined) => ['invitations', academyId] as const,
  list: (academyId: number | null | undefined, status: string | undefined) =>
    ['invitations', academyId, status] as const,
};

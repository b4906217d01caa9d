export const addressKeys = {
  academy: (academyId: number | null | undefined) => ['academy-addresses', academyId] as const,
  autocomplete: (input: string, sessionToken: string) =>
    ['addresses-autocomplete', input, sessionToken] as const,
};

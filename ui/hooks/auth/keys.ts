export const mfaKeys = {
  status: () => ['mfa-status'] as const,
};

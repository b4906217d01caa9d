/** The e-mail card of a pending membership: while the account's address is not verified. */
export function showsVerificationCard(
  blocked: boolean,
  user: { status?: string; email?: string } | null,
): boolean {
  return !blocked && !!user?.email && user.status !== 'verified';
}

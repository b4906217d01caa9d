/**
 * The text shown for a refused validation. The service's message is searched for words in
 * English and French, in this order; the first match decides.
 */
const RULES: readonly [readonly string[], string][] = [
  [['not found', 'introuvable'], 'classes:qrAttendance.errors.invalidOrExpired'],
  [['expired', 'expire'], 'classes:qrAttendance.errors.expired'],
  [['not enrolled', 'inscrit'], 'classes:qrAttendance.errors.notEnrolled'],
  [['already', 'deja'], 'classes:qrAttendance.errors.alreadyValidated'],
  [['window', 'fenetre', 'temps'], 'classes:qrAttendance.errors.outsideWindow'],
  [['canceled', 'annulee'], 'classes:qrAttendance.errors.enrollmentCanceled'],
];

export type ValidationFailureText = { key: string } | { message: string };

export function validationFailureText(message: string | null | undefined): ValidationFailureText {
  const text = (message ?? '').trim();
  // French messages carry accents ("expiré", "déjà", "annulée") that the words above leave out.
  const lower = text
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .toLowerCase();
  for (const [words, key] of RULES) {
    if (words.some((word) => lower.includes(word))) return { key };
  }
  return text ? { message: text } : { key: 'common:errors.generic' };
}

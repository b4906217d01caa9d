import { describe, expect, it } from 'vitest';
import { validationFailureText } from '@/components/attendance/validationFailure';

describe('validationFailureText', () => {
  it.each([
    ['Token not found', 'invalidOrExpired'],
    ['QR code introuvable', 'invalidOrExpired'],
    // "not found" wins over "expired" because it is looked for first.
    ['Token not found or expired', 'invalidOrExpired'],
    ['Token has EXPIRED', 'expired'],
    ['Le code expire bientot', 'expired'],
    ['User is not enrolled in this class', 'notEnrolled'],
    ['Vous n etes pas inscrit', 'notEnrolled'],
    ['Attendance already validated', 'alreadyValidated'],
    ['Presence deja validee', 'alreadyValidated'],
    ['Outside the class time window', 'outsideWindow'],
    ['Hors de la fenetre', 'outsideWindow'],
    ['En dehors du temps du cours', 'outsideWindow'],
    ['Enrollment canceled', 'enrollmentCanceled'],
    ['Inscription annulee', 'enrollmentCanceled'],
    // The service's own French texts, accents and all.
    ['QR code introuvable.', 'invalidOrExpired'],
    ['Ce QR code a expiré.', 'expired'],
    ["Vous n'êtes pas inscrit à ce cours.", 'notEnrolled'],
    ['Votre présence à ce cours est déjà validée.', 'alreadyValidated'],
    ["Le QR code n'est accepté que dans la fenêtre du cours.", 'outsideWindow'],
    ['Votre inscription à ce cours a été annulée.', 'enrollmentCanceled'],
  ])('%s → %s', (message, key) => {
    expect(validationFailureText(message)).toEqual({ key: `classes:qrAttendance.errors.${key}` });
  });

  it.each([
    ['Something else broke', { message: 'Something else broke' }],
    ['', { key: 'common:errors.generic' }],
    [null, { key: 'common:errors.generic' }],
  ])('falls back for %j', (message, expected) => {
    expect(validationFailureText(message)).toEqual(expected);
  });
});

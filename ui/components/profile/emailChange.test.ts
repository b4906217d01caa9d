import { describe, expect, it } from 'vitest';
import { countdown, emailChangeErrorKey, emailProblem, oldEnough } from '@/components/profile/emailChange';

describe('the e-mail change checks', () => {
  it.each([
    ['', 'email_required'],
    ['   ', 'email_required'],
    ['someone', 'invalid_email_format'],
    ['some one@example.test', 'invalid_email_format'],
    ['a@b', 'invalid_email_format'],
    ['ME@Example.TEST', 'email_unchanged'],
    ['new@example.test', null],
  ])('%j gives %s', (candidate, problem) => {
    expect(emailProblem(candidate, 'me@example.test')).toBe(problem);
  });

  it.each([
    ['rate_limited', 'emailChangeModal.errors.rate_limited'],
    ['Request failed: DAILY_LIMIT_EXCEEDED', 'emailChangeModal.errors.daily_limit_exceeded'],
    // "expired" is looked for before "invalid_code".
    ['expired invalid_code', 'emailChangeModal.errors.expired'],
    ['Network Error', 'emailChangeModal.errors.generic'],
    [undefined, 'emailChangeModal.errors.generic'],
  ])('maps %j to %s', (message, key) => {
    expect(emailChangeErrorKey(message)).toBe(key);
  });

  it('counts down in minutes and two-digit seconds', () => {
    expect(countdown(900_000)).toBe('15:00');
    expect(countdown(61_000)).toBe('1:01');
    expect(countdown(-5)).toBe('0:00');
  });

  it('asks for two years of age', () => {
    const today = new Date(Date.UTC(2026, 11, 16));
    expect(oldEnough('2024-12-16', 2, today)).toBe(true);
    expect(oldEnough('2025-01-16', 2, today)).toBe(false);
  });
});

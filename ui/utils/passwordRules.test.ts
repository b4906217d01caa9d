import { describe, expect, it } from 'vitest';
import { accountFieldErrors, checkPassword, isValidEmail, passwordError } from './passwordRules';

const t = (key: string, values?: Record<string, unknown>) =>
  values ? `${key}:${JSON.stringify(values)}` : key;

describe('password rules', () => {
  it.each([
    ['', 'validation:password.required'],
    ['Ab1!', 'validation:password.minLength:{"min":8}'],
    [`Ab1!${'x'.repeat(47)}`, 'validation:password.maxLength:{"max":50}'],
    ['abcdefg1!', 'validation:password.uppercase'],
    ['Abcdefgh!', 'validation:password.digit'],
    ['Abcdefgh1', 'validation:password.specialChar'],
    // Only the listed special characters count.
    ['Abcdefgh1-', 'validation:password.specialChar'],
    ['Abcdefgh1_', 'validation:password.specialChar'],
    ['Abcdefg1"', null],
    ['Abcdefg1|', null],
    [`Ab1!${'x'.repeat(46)}`, null],
  ])('%j → %s', (password, expected) => {
    expect(passwordError(password, t)).toBe(expected);
  });

  it('ticks each checklist line on its own', () => {
    expect(checkPassword('abc')).toEqual({
      minLength: false,
      uppercase: false,
      digit: false,
      specialChar: false,
    });
    expect(checkPassword('ABCDEFGH')).toEqual({
      minLength: true,
      uppercase: true,
      digit: false,
      specialChar: false,
    });
    expect(checkPassword('a9{')).toEqual({
      minLength: false,
      uppercase: false,
      digit: true,
      specialChar: true,
    });
  });

  it.each([
    [' ana@example.test ', true],
    ['ana@example', false],
    ['ana example@x.io', false],
    ['@x.io', false],
  ])('e-mail %j valid: %s', (email, valid) => {
    expect(isValidEmail(email)).toBe(valid);
  });
});

describe('the date of birth of a new account', () => {
  const account = (birthday: string) => ({
    firstName: 'Ana',
    lastName: 'Silva',
    email: 'ana@example.test',
    phoneNumber: '0102030405',
    password: 'Abcdefg1!',
    birthday,
  });
  const today = new Date('2026-12-16T10:00:00Z');

  it.each([
    ['', 'validation:required'],
    ['2025-06-01', 'validation:birthday.tooYoung:{"min":2}'],
    ['2024-12-17', 'validation:birthday.tooYoung:{"min":2}'],
    ['2024-12-16', undefined],
    ['2000-07-15', undefined],
  ])('%s → %s', (birthday, error) => {
    expect(accountFieldErrors(account(birthday), t, today).birthday).toBe(error);
  });
});

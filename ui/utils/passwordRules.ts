export const PASSWORD_MIN_LENGTH = 8;
export const PASSWORD_MAX_LENGTH = 50;

/** The special characters a password may use to meet the rule; others count as ordinary ones. */
export const PASSWORD_SPECIAL_CHARACTERS = '!@#$%^&*(),.?":{}|<>';

export interface PasswordChecks {
  minLength: boolean;
  uppercase: boolean;
  digit: boolean;
  specialChar: boolean;
}

/** The four lines of the live checklist. */
export function checkPassword(password: string): PasswordChecks {
  return {
    minLength: password.length >= PASSWORD_MIN_LENGTH,
    uppercase: /[A-Z]/.test(password),
    digit: /[0-9]/.test(password),
    specialChar: [...password].some((c) => PASSWORD_SPECIAL_CHARACTERS.includes(c)),
  };
}

type Translate = (key: string, values?: Record<string, unknown>) => string;

/** The first rule the password breaks, as a sentence; null when it meets them all. */
export function passwordError(password: string, t: Translate): string | null {
  if (!password) return t('validation:password.required');
  const checks = checkPassword(password);
  if (!checks.minLength) return t('validation:password.minLength', { min: PASSWORD_MIN_LENGTH });
  if (password.length > PASSWORD_MAX_LENGTH)
    return t('validation:password.maxLength', { max: PASSWORD_MAX_LENGTH });
  if (!checks.uppercase) return t('validation:password.uppercase');
  if (!checks.digit) return t('validation:password.digit');
  if (!checks.specialChar) return t('validation:password.specialChar');
  return null;
}

const EMAIL_PATTERN = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

export function isValidEmail(email: string): boolean {
  return EMAIL_PATTERN.test(email.trim());
}

/** The youngest an account holder may be, in years. */
export const MIN_SIGNUP_AGE = 2;

/** The latest date of birth a sign-up accepts (`yyyy-mm-dd`), `MIN_SIGNUP_AGE` years before `now`. */
export function latestAllowedBirthday(now = new Date()): string {
  const limit = new Date(now);
  limit.setFullYear(limit.getFullYear() - MIN_SIGNUP_AGE);
  return limit.toISOString().slice(0, 10);
}

/** The account fields every sign-up form asks for. */
export interface AccountFields {
  firstName: string;
  lastName: string;
  email: string;
  phoneNumber: string;
  password: string;
  birthday: string;
}

/** What is wrong with the account fields, by field; empty when they can be sent. */
export function accountFieldErrors(
  values: AccountFields,
  t: Translate,
  now = new Date(),
): Partial<Record<keyof AccountFields, string>> {
  const required = t('validation:required');
  const found: Partial<Record<keyof AccountFields, string>> = {};
  if (!values.firstName.trim()) found.firstName = required;
  if (!values.lastName.trim()) found.lastName = required;
  if (!isValidEmail(values.email)) found.email = t('validation:email.invalid');
  if (!values.phoneNumber.trim()) found.phoneNumber = required;
  const passwordProblem = passwordError(values.password, t);
  if (passwordProblem) found.password = passwordProblem;
  if (!values.birthday) found.birthday = required;
  else if (values.birthday > latestAllowedBirthday(now)) {
    found.birthday = t('validation:birthday.tooYoung', { min: MIN_SIGNUP_AGE });
  }
  return found;
}

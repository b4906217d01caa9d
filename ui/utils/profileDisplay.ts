import { format, isValid, parse, parseISO } from 'date-fns';
import { getLanguageDateLocale } from '@/utils/dateLocale';

interface Named {
  firstName?: string | null;
  lastName?: string | null;
}

const clean = (value: string | null | undefined) => (typeof value === 'string' ? value.trim() : '');

/** First and last name; either one alone when the other is missing; null when neither is known. */
export function fullNameOf(user: Named): string | null {
  const name = [clean(user.firstName), clean(user.lastName)].filter(Boolean).join(' ');
  return name || null;
}

/** Up to two capitals for an avatar without a photo. */
export function initialsOf(user: Named): string {
  const letters = [clean(user.firstName), clean(user.lastName)].map((part) => part.charAt(0)).join('');
  return letters.toUpperCase() || '?';
}

const CALENDAR_DAY = /^(\d{4}-\d{2}-\d{2})/;

/**
 * A birthday is a calendar day even when the service sends it as an instant: its date part is
 * read as is, so no time zone moves it to the day before.
 */
export function formatBirthday(value: string | null | undefined, language: string): string {
  if (!value) return '';
  const day = CALENDAR_DAY.exec(value);
  const date = day ? parse(day[1], 'yyyy-MM-dd', new Date()) : parseISO(value);
  return isValid(date) ? format(date, 'd MMMM yyyy', { locale: getLanguageDateLocale(language) }) : '';
}

import { format, isValid, parseISO } from 'date-fns';
import { getDateLocale, getLanguageDateLocale } from '@/utils/dateLocale';
import { getSystemLocaleTag } from '@/utils/deviceLanguage';

/**
 * Day and month names follow the interface language; clock times follow the system locale,
 * as the rest of the user's desktop writes them.
 */

export type DateInput = Date | string | number | null | undefined;

function toDate(value: DateInput): Date | null {
  if (value === null || value === undefined || value === '') return null;
  const date = typeof value === 'string' ? parseISO(value) : new Date(value);
  return isValid(date) ? date : null;
}

/** "d MMM" in the current language; an unreadable value gives an empty text. */
export function formatCompetitionDate(value: DateInput): string {
  const date = toDate(value);
  return date ? format(date, 'd MMM', { locale: getDateLocale() }) : '';
}

/** "EEEE d MMMM" in the given language. */
export function formatLocaleDateLong(value: DateInput, language: string): string {
  const date = toDate(value);
  return date ? format(date, 'EEEE d MMMM', { locale: getLanguageDateLocale(language) }) : '';
}

export function formatLocaleDatetime(value: DateInput): string {
  const date = toDate(value);
  if (!date) return '';
  return date.toLocaleString(getSystemLocaleTag(), {
    day: 'numeric',
    month: 'short',
    year: 'numeric',
    hour: 'numeric',
    minute: '2-digit',
  });
}

export function formatLocaleTime(value: DateInput): string {
  const date = toDate(value);
  return date ? date.toLocaleTimeString(getSystemLocaleTag(), { hour: 'numeric', minute: '2-digit' }) : '';
}

export function formatLocaleTimeRange(start: DateInput, end: DateInput): string {
  return `${formatLocaleTime(start)} - ${formatLocaleTime(end)}`;
}

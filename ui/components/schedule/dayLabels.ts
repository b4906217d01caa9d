import { format } from 'date-fns';
import { fr } from 'date-fns/locale/fr';
import { dayNumberOf, dayTextOf } from '@/utils/schedule/zoneTime';

/** "Mardi 16 décembre": the day header reads in French, whatever the language. */
export function frenchLongDay(day: string): string {
  const [year, month, date] = day.split('-').map(Number);
  const text = format(new Date(year, month - 1, date, 12), 'EEEE d MMMM', { locale: fr });
  return text.charAt(0).toLocaleUpperCase('fr') + text.slice(1);
}

/** The days of the day pager: a month before `today` to a month after, as "yyyy-MM-dd". */
export function pagerDays(today: string): string[] {
  const [year, month, date] = today.split('-').map(Number);
  const shift = (delta: number) => {
    const target = new Date(Date.UTC(year, month - 1 + delta, 1));
    const last = new Date(Date.UTC(target.getUTCFullYear(), target.getUTCMonth() + 1, 0)).getUTCDate();
    target.setUTCDate(Math.min(date, last));
    return Math.floor(target.getTime() / 86_400_000);
  };
  const days: string[] = [];
  for (let day = shift(-1); day <= shift(1); day++) days.push(dayTextOf(day));
  return days;
}

/** A short label of a day in the user's language: weekday and date. */
export function shortDayLabel(day: string, language: string): { weekday: string; date: string } {
  const at = new Date(dayNumberOf(day) * 86_400_000 + 43_200_000);
  return {
    weekday: new Intl.DateTimeFormat(language, { weekday: 'short', timeZone: 'UTC' }).format(at),
    date: new Intl.DateTimeFormat(language, { day: 'numeric', month: 'short', timeZone: 'UTC' }).format(at),
  };
}

import { format } from 'date-fns';
import { fr } from 'date-fns/locale/fr';
import type { Class, ScheduledClass } from '@/utils/recurrence/types';
import { getEventDate } from '@/utils/schedule/eventTimes';
import { dayTextOf, deviceTimeZone, localDayIn, startOfDayIn } from '@/utils/schedule/zoneTime';

/** Each tap on "Past classes" reaches this many days further back. */
export const PAST_DAYS_STEP = 30;

export interface EnrolledItems {
  items: ScheduledClass[];
  /** Some classes lie before the shown history. */
  hasPastItems: boolean;
}

/** Whether the user is in the class: enrolled (and not canceled), its professor or an assistant. */
function takesPart(cls: Class, userId: number): boolean {
  if (cls.is_enrolled && cls.enrollment_status !== 'canceled') return true;
  if (cls.professor_id === userId) return true;
  return (cls.assistants ?? []).some((assistant) => (assistant.userId ?? assistant.id) === userId);
}

/**
 * The classes of the user's enrolled list: those he takes part in, from local midnight
 * `loadPastDays` days ago on, by date.
 */
export function selectEnrolledItems(
  classes: readonly Class[],
  userId: number,
  loadPastDays: number,
  now: Date = new Date(),
  timeZone: string = deviceTimeZone(),
): EnrolledItems {
  const limit = startOfDayIn(localDayIn(now.getTime(), timeZone) - loadPastDays, timeZone);
  const items: ScheduledClass[] = [];
  let hasPastItems = false;
  for (const cls of classes) {
    if (!takesPart(cls, userId)) continue;
    const item: ScheduledClass = { ...cls, isJoined: true };
    if (getEventDate(item, now).getTime() < limit) hasPastItems = true;
    else items.push(item);
  }
  items.sort((a, b) => getEventDate(a, now).getTime() - getEventDate(b, now).getTime());
  return { items, hasPastItems };
}

export interface DateSection<T> {
  /** "yyyy-MM-dd" */
  day: string;
  /** "Lundi 6 janvier", with the year when it is not the current one. */
  title: string;
  isPast: boolean;
  items: T[];
}

function sectionTitle(day: string, currentYear: number): string {
  const [year, month, date] = day.split('-').map(Number);
  // Noon keeps the weekday right whatever the device's zone.
  const text = format(
    new Date(year, month - 1, date, 12),
    year === currentYear ? 'EEEE d MMMM' : 'EEEE d MMMM yyyy',
    {
      locale: fr,
    },
  );
  return text.charAt(0).toLocaleUpperCase('fr') + text.slice(1);
}

/** One section per local day, in date order, the items of each by start. */
export function groupByDate<T extends ScheduledClass>(
  items: readonly T[],
  now: Date = new Date(),
  timeZone: string = deviceTimeZone(),
): DateSection<T>[] {
  const today = localDayIn(now.getTime(), timeZone);
  const currentYear = Number(dayTextOf(today).slice(0, 4));
  const byDay = new Map<number, T[]>();
  for (const item of items) {
    const day = localDayIn(getEventDate(item, now).getTime(), timeZone);
    const list = byDay.get(day);
    if (list) list.push(item);
    else byDay.set(day, [item]);
  }
  return [...byDay.keys()]
    .sort((a, b) => a - b)
    .map((day) => ({
      day: dayTextOf(day),
      title: sectionTitle(dayTextOf(day), currentYear),
      isPast: day < today,
      items: (byDay.get(day) as T[]).sort(
        (a, b) => getEventDate(a, now).getTime() - getEventDate(b, now).getTime(),
      ),
    }));
}

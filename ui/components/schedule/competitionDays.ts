import type { CalendarCompetition } from '@/hooks/schedule/competitions';

/** The competitions held on `day` ("yyyy-MM-dd"): from their date to their end date, inclusive. */
export function competitionsOn(
  day: string,
  competitions: readonly CalendarCompetition[],
): CalendarCompetition[] {
  return competitions.filter((c) => c.date <= day && day <= (c.endDate || c.date));
}

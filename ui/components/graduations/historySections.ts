import type { Graduation, Sport } from '@/services/graduationsApi';

export interface HistorySection {
  sport: Sport;
  entries: Graduation[];
}

/** Newest award first; two awards on one day keep the order they were recorded in, newest first. */
export function newestFirst(a: Graduation, b: Graduation): number {
  const byDate = Date.parse(b.dateAwarded) - Date.parse(a.dateAwarded);
  return byDate !== 0 && !Number.isNaN(byDate) ? byDate : b.id - a.id;
}

/**
 * One section per graduatable sport that holds entries, in the sports list's order; a list that
 * arrived for a sport that cannot (or no longer can) grade is not shown.
 */
export function historySections(sports: Sport[], bySlug: Record<string, Graduation[]>): HistorySection[] {
  return sports
    .filter((sport) => sport.canGraduate)
    .map((sport) => ({ sport, entries: [...(bySlug[sport.slug] ?? [])].sort(newestFirst) }))
    .filter((section) => section.entries.length > 0);
}

/** Where `/graduation-form` opens to edit an entry, carrying the entry. */
export function editFormSearch(userId: number, graduation: Graduation) {
  return {
    userId,
    graduationId: graduation.id,
    sportId: graduation.sportId,
    beltColor: graduation.beltColor,
    stripes: graduation.stripes,
    dateAwarded: graduation.dateAwarded.slice(0, 10),
    ...(graduation.awardedBy ? { awardedBy: graduation.awardedBy } : {}),
    ...(graduation.notes ? { notes: graduation.notes } : {}),
  };
}

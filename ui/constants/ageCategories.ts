/** Competition age divisions, youngest first; each one's label is `common:ageCategories.<value>`. */
export const COMPETITION_AGE_CATEGORIES = [
  'pre_mirim',
  'mirim',
  'infantil_a',
  'infantil_b',
  'infanto_juvenil_a',
  'infanto_juvenil_b',
  'juvenil',
  'juvenile_1',
  'juvenile_2',
  'adult',
  'master_1',
  'master_2',
  'master_3',
  'master_4',
  'master_5',
  'master_6',
  'master_7',
] as const;

export type CompetitionAgeCategory = (typeof COMPETITION_AGE_CATEGORIES)[number];

/** Highest age (by calendar year) of each division from 4 up; beyond the last it is master 7. */
const UPPER_AGES: [number, CompetitionAgeCategory][] = [
  [4, 'pre_mirim'],
  [6, 'mirim'],
  [8, 'infantil_a'],
  [10, 'infantil_b'],
  [12, 'infanto_juvenil_a'],
  [14, 'infanto_juvenil_b'],
  [15, 'juvenil'],
  [16, 'juvenile_1'],
  [17, 'juvenile_2'],
  [29, 'adult'],
  [35, 'master_1'],
  [40, 'master_2'],
  [45, 'master_3'],
  [50, 'master_4'],
  [55, 'master_5'],
  [60, 'master_6'],
];

/**
 * The division a competitor enters this year: the age is the current year minus the birth year,
 * as federations count it. Under 4, or without a readable birth date, there is none.
 */
export function calculateCompetitionAgeCategory(
  birthday: string | null | undefined,
  now = new Date(),
): CompetitionAgeCategory | null {
  const year = birthday ? Number.parseInt(birthday.slice(0, 4), 10) : Number.NaN;
  if (!Number.isFinite(year)) return null;
  const age = now.getFullYear() - year;
  if (age < 4) return null;
  return UPPER_AGES.find(([upper]) => age <= upper)?.[1] ?? 'master_7';
}

import type { AcademyUsersFilters } from '@/services/usersApi';

/** The filter state of a member list. */
export interface UserFilters {
  gender: 'male' | 'female' | 'other' | null;
  grades: string[];
  status: string[];
  ageCategories: string[];
  birthYearStart: string | null;
  birthYearEnd: string | null;
  orderBy: NonNullable<AcademyUsersFilters['orderBy']>;
  orderDir: 'asc' | 'desc';
}

export const DEFAULT_USER_FILTERS: UserFilters = {
  gender: null,
  grades: [],
  status: [],
  ageCategories: [],
  birthYearStart: null,
  birthYearEnd: null,
  orderBy: 'firstName',
  orderDir: 'asc',
};

export const MEMBER_STATUSES = ['validated', 'pending_for_approval', 'blocked', 'owner_managed'] as const;

/** Age categories with the ages they cover (`null`: open-ended). */
export const AGE_CATEGORIES: { value: string; low: number; high: number | null }[] = [
  { value: 'u5', low: 5, high: 5 },
  { value: 'u7', low: 6, high: 7 },
  { value: 'u9', low: 8, high: 9 },
  { value: 'u11', low: 10, high: 11 },
  { value: 'u13', low: 12, high: 13 },
  { value: 'u15', low: 14, high: 15 },
  { value: 'juvenile_1', low: 16, high: 16 },
  { value: 'juvenile_2', low: 17, high: 17 },
  { value: 'adult', low: 18, high: 29 },
  { value: 'master_1', low: 30, high: 35 },
  { value: 'master_2', low: 36, high: 40 },
  { value: 'master_3', low: 41, high: 45 },
  { value: 'master_4', low: 46, high: 50 },
  { value: 'master_5', low: 51, high: 55 },
  { value: 'master_6', low: 56, high: 60 },
  { value: 'master_7', low: 61, high: null },
];

const OLDEST_YEAR = 1920;

/** The birth years the chosen categories cover in `year`: lowest start, highest end; none without categories. */
export function birthYearsFor(categories: string[], year: number): { start: string; end: string } | null {
  const chosen = AGE_CATEGORIES.filter((category) => categories.includes(category.value));
  if (chosen.length === 0) return null;
  const starts = chosen.map((category) => (category.high === null ? OLDEST_YEAR : year - category.high));
  const ends = chosen.map((category) => year - category.low);
  return { start: String(Math.min(...starts)), end: String(Math.max(...ends)) };
}

/** The query parameters of the member list for these filters and search text. */
export function filtersToQuery(filters: UserFilters, search: string): AcademyUsersFilters {
  const query: AcademyUsersFilters = { orderBy: filters.orderBy, orderDir: filters.orderDir };
  if (filters.gender) query.gender = filters.gender;
  if (filters.grades.length) query.grades = filters.grades;
  if (filters.status.length) query.status = filters.status;
  if (filters.birthYearStart && filters.birthYearEnd)
    query.birthYearRange = `${filters.birthYearStart}-${filters.birthYearEnd}`;
  const q = search.trim();
  if (q) query.q = q;
  return query;
}

/** The badge on the filter button. */
export function activeFilterCount(filters: UserFilters): number {
  let count = 0;
  if (filters.gender) count += 1;
  if (filters.grades.length) count += 1;
  if (filters.status.length) count += 1;
  if (filters.ageCategories.length) count += filters.ageCategories.length;
  else if (filters.birthYearStart || filters.birthYearEnd) count += 1;
  return count;
}

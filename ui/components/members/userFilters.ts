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

export const SORT_FIELDS = ['firstName', 'lastName', 'birthday', 'grade', 'createdAt'] as const;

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

/** The birth years offered, newest first. */
export function birthYearChoices(year: number): string[] {
  return Array.from({ length: year - OLDEST_YEAR + 1 }, (_, index) => String(year - index));
}

/** The categories in table order. */
const categoryIndex = (value: string) => AGE_CATEGORIES.findIndex((category) => category.value === value);

/**
 * Toggles a category the way the filter screen does: chosen categories always form one run (two
 * chosen ends bring in everything between), and removing one from the middle of the run keeps the
 * part below it. The birth years follow the run.
 */
export function toggleAgeCategory(filters: UserFilters, value: string, year: number): UserFilters {
  const index = categoryIndex(value);
  if (index < 0) return filters;
  let chosen = filters.ageCategories.map(categoryIndex).filter((found) => found >= 0);
  if (chosen.includes(index)) {
    chosen = chosen.filter((found) => found !== index);
    const below = chosen.filter((found) => found < index);
    if (below.length && chosen.some((found) => found > index)) chosen = below;
  } else {
    chosen = [...chosen, index];
  }
  if (chosen.length > 1) {
    const low = Math.min(...chosen);
    const high = Math.max(...chosen);
    chosen = Array.from({ length: high - low + 1 }, (_, offset) => low + offset);
  }
  const ageCategories = [...new Set(chosen)]
    .sort((a, b) => a - b)
    .map((found) => AGE_CATEGORIES[found]!.value);
  return withCategories(filters, ageCategories, year);
}

function withCategories(filters: UserFilters, ageCategories: string[], year: number): UserFilters {
  const years = birthYearsFor(ageCategories, year);
  return {
    ...filters,
    ageCategories,
    birthYearStart: years?.start ?? null,
    birthYearEnd: years?.end ?? null,
  };
}

/** A precise year chosen or cleared: the categories no longer describe the range. */
export function setBirthYear(filters: UserFilters, end: 'start' | 'end', value: string | null): UserFilters {
  return {
    ...filters,
    ageCategories: [],
    ...(end === 'start' ? { birthYearStart: value } : { birthYearEnd: value }),
  };
}

/** A range whose first year comes after its last cannot match anybody: the screen refuses it. */
export function isReversedRange(filters: UserFilters): boolean {
  return (
    filters.birthYearStart !== null &&
    filters.birthYearEnd !== null &&
    Number(filters.birthYearStart) > Number(filters.birthYearEnd)
  );
}

export type FilterChip =
  | { kind: 'gender'; value: string }
  | { kind: 'grade'; value: string }
  | { kind: 'status'; value: string }
  | { kind: 'ageCategory'; value: string }
  | { kind: 'birthYear'; start: string; end: string };

/** The removable chips of the active filters, in the order the rosters show them. */
export function filterChips(filters: UserFilters): FilterChip[] {
  const chips: FilterChip[] = [];
  if (filters.gender) chips.push({ kind: 'gender', value: filters.gender });
  for (const value of filters.grades) chips.push({ kind: 'grade', value });
  for (const value of filters.status) chips.push({ kind: 'status', value });
  for (const value of filters.ageCategories) chips.push({ kind: 'ageCategory', value });
  if (!filters.ageCategories.length && (filters.birthYearStart || filters.birthYearEnd)) {
    const start = filters.birthYearStart ?? filters.birthYearEnd!;
    chips.push({ kind: 'birthYear', start, end: filters.birthYearEnd ?? start });
  }
  return chips;
}

/** The filters without one chip. */
export function removeChip(filters: UserFilters, chip: FilterChip, year: number): UserFilters {
  switch (chip.kind) {
    case 'gender':
      return { ...filters, gender: null };
    case 'grade':
      return { ...filters, grades: filters.grades.filter((value) => value !== chip.value) };
    case 'status':
      return { ...filters, status: filters.status.filter((value) => value !== chip.value) };
    case 'ageCategory':
      return withCategories(
        filters,
        filters.ageCategories.filter((value) => value !== chip.value),
        year,
      );
    case 'birthYear':
      return { ...filters, ageCategories: [], birthYearStart: null, birthYearEnd: null };
  }
}

/** The filters a member list's query stands for (the reverse of `filtersToQuery`). */
export function queryToFilters(query: AcademyUsersFilters): UserFilters {
  const [start, end] = query.birthYearRange?.split('-') ?? [];
  return {
    ...DEFAULT_USER_FILTERS,
    gender: (['male', 'female', 'other'] as const).find((gender) => gender === query.gender) ?? null,
    grades: query.grades ?? [],
    status: query.status ?? [],
    birthYearStart: start || null,
    birthYearEnd: end || null,
    orderBy: query.orderBy ?? DEFAULT_USER_FILTERS.orderBy,
    orderDir: query.orderDir ?? DEFAULT_USER_FILTERS.orderDir,
  };
}

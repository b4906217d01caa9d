import { describe, expect, it } from 'vitest';
import { memberActions } from '@/components/members/memberActions';
import { nextSort } from '@/components/members/UsersTable';
import {
  DEFAULT_USER_FILTERS,
  filterChips,
  isReversedRange,
  queryToFilters,
  removeChip,
  setBirthYear,
  toggleAgeCategory,
  type UserFilters,
} from '@/components/members/userFilters';
import type { User } from '@/services/authApi';

const YEAR = 2026;
const withFilters = (changes: Partial<UserFilters>): UserFilters => ({ ...DEFAULT_USER_FILTERS, ...changes });
const toggled = (...values: string[]) =>
  values.reduce((filters, value) => toggleAgeCategory(filters, value, YEAR), withFilters({}));

describe('editing the age categories', () => {
  it.each([
    {
      case: 'U9 then Adult brings in everything between',
      taps: ['u9', 'adult'],
      categories: ['u9', 'u11', 'u13', 'u15', 'juvenile_1', 'juvenile_2', 'adult'],
      years: ['1997', '2018'],
    },
    {
      case: 'removing U15 from that run keeps the part below it',
      taps: ['u9', 'adult', 'u15'],
      categories: ['u9', 'u11', 'u13'],
      years: ['2013', '2018'],
    },
    {
      case: 'Master 7 starts at 1920',
      taps: ['master_7'],
      categories: ['master_7'],
      years: ['1920', '1965'],
    },
    {
      case: 'the last one removed clears the years',
      taps: ['u7', 'u7'],
      categories: [],
      years: [null, null],
    },
  ])('$case', ({ taps, categories, years }) => {
    const filters = toggled(...taps);
    expect(filters.ageCategories).toEqual(categories);
    expect([filters.birthYearStart, filters.birthYearEnd]).toEqual(years);
  });

  it('a precise year replaces the categories, and a reversed range is caught', () => {
    const filters = setBirthYear(toggled('u9'), 'start', '2010');
    expect(filters.ageCategories).toEqual([]);
    expect(isReversedRange(setBirthYear(filters, 'end', '2001'))).toBe(true);
    expect(isReversedRange(setBirthYear(filters, 'end', '2012'))).toBe(false);
  });
});

describe('filter chips', () => {
  it('show one birth-year chip only without categories, a missing end repeating the other', () => {
    expect(filterChips(withFilters({ birthYearStart: '1990' }))).toEqual([
      { kind: 'birthYear', start: '1990', end: '1990' },
    ]);
    expect(filterChips(toggled('u9')).map((chip) => chip.kind)).toEqual(['ageCategory']);
  });

  it.each([
    {
      case: 'a category recomputes the range',
      chip: { kind: 'ageCategory', value: 'u9' } as const,
      categories: ['u11'],
      years: ['2015', '2016'],
    },
    {
      case: 'the birth-year chip clears years and categories',
      chip: { kind: 'birthYear', start: '2015', end: '2018' } as const,
      categories: [],
      years: [null, null],
    },
  ])('removing $case', ({ chip, categories, years }) => {
    const filters = removeChip(toggled('u9', 'u11'), chip, YEAR);
    expect(filters.ageCategories).toEqual(categories);
    expect([filters.birthYearStart, filters.birthYearEnd]).toEqual(years);
  });

  it('read back from a query, the birth-year range splits at the dash', () => {
    expect(queryToFilters({ birthYearRange: '1990-1995', grades: ['Blue'] })).toMatchObject({
      birthYearStart: '1990',
      birthYearEnd: '1995',
      grades: ['Blue'],
    });
  });
});

describe('the roster table', () => {
  it.each([
    [{ orderBy: 'firstName', orderDir: 'asc' }, 'firstName', { orderBy: 'firstName', orderDir: 'desc' }],
    [{ orderBy: 'firstName', orderDir: 'desc' }, 'grade', { orderBy: 'grade', orderDir: 'asc' }],
  ] as const)('from %j, clicking %s sorts %j', (current, column, next) => {
    expect(nextSort(current, column)).toEqual(next);
  });
});

describe('member actions', () => {
  const all = { onChangeRole: () => {}, onValidate: () => {}, onBlock: () => {}, onExclude: () => {} };
  const member = (role: string, status: string, extra: Partial<User> = {}) =>
    ({
      id: 1,
      firstName: 'A',
      lastName: 'B',
      email: '',
      user_roles: [{ academy_id: 9, role, status }],
      ...extra,
    }) as User;
  it.each([
    {
      case: 'a pending student',
      user: member('student', 'pending_for_approval'),
      mainOwner: false,
      keys: ['changeRole', 'validate', 'block', 'exclude'],
    },
    {
      case: 'a managed member',
      user: member('student', 'owner_managed'),
      mainOwner: false,
      keys: ['exclude'],
    },
    { case: 'an owner, for another owner', user: member('owner', 'validated'), mainOwner: false, keys: [] },
    {
      case: 'an owner, for the main owner',
      user: member('owner', 'validated'),
      mainOwner: true,
      keys: ['changeRole'],
    },
    {
      case: 'a platform administrator',
      user: member('student', 'blocked', { is_admin: true }),
      mainOwner: false,
      keys: ['changeRole', 'validate'],
    },
  ])('$case', ({ user, mainOwner, keys }) => {
    expect(memberActions(user, 9, all, mainOwner).map((action) => action.key)).toEqual(keys);
  });
});

import { describe, expect, it } from 'vitest';
import {
  activeFilterCount,
  birthYearsFor,
  DEFAULT_USER_FILTERS,
  filtersToQuery,
  type UserFilters,
} from '@/components/members/userFilters';

const withFilters = (changes: Partial<UserFilters>): UserFilters => ({ ...DEFAULT_USER_FILTERS, ...changes });

describe('member list filters', () => {
  it.each([
    [{}, 0],
    [{ gender: 'female' as const }, 1],
    [{ grades: ['Blue', 'Purple'], status: ['blocked'] }, 2],
    [{ ageCategories: ['u9', 'u11'], birthYearStart: '2015', birthYearEnd: '2018' }, 2],
    [{ birthYearStart: '1990', birthYearEnd: null }, 1],
  ])('%j counts %i', (changes, count) => {
    expect(activeFilterCount(withFilters(changes))).toBe(count);
  });

  it('sends only what is set, and a birth-year range only with both years', () => {
    expect(filtersToQuery(withFilters({ birthYearStart: '1990' }), '  ')).toEqual({
      orderBy: 'firstName',
      orderDir: 'asc',
    });
    expect(
      filtersToQuery(
        withFilters({
          grades: ['Blue'],
          status: ['validated'],
          birthYearStart: '1990',
          birthYearEnd: '1999',
        }),
        ' ana ',
      ),
    ).toEqual({
      orderBy: 'firstName',
      orderDir: 'asc',
      grades: ['Blue'],
      status: ['validated'],
      birthYearRange: '1990-1999',
      q: 'ana',
    });
  });

  it('turns age categories into birth years', () => {
    expect(birthYearsFor(['u9', 'adult'], 2026)).toEqual({ start: '1997', end: '2018' });
    expect(birthYearsFor(['master_7'], 2026)).toEqual({ start: '1920', end: '1965' });
    expect(birthYearsFor([], 2026)).toBeNull();
  });
});

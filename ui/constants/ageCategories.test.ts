import { describe, expect, it } from 'vitest';
import { calculateCompetitionAgeCategory } from '@/constants/ageCategories';

const NOW = new Date('2026-03-01T12:00:00Z');

describe('the competition age division', () => {
  it.each([
    ['2023-06-01', null],
    ['2022-12-31', 'pre_mirim'],
    ['2021-01-01', 'mirim'],
    ['2020-01-01', 'mirim'],
    ['2012-01-01', 'infanto_juvenil_b'],
    ['2011-12-31T23:00:00Z', 'juvenil'],
    ['2010-01-01', 'juvenile_1'],
    ['2009-01-01', 'juvenile_2'],
    ['2008-01-01', 'adult'],
    ['1997-01-01', 'adult'],
    ['1996-01-01', 'master_1'],
    ['1986-01-01', 'master_2'],
    ['1966-01-01', 'master_6'],
    ['1965-01-01', 'master_7'],
    ['', null],
    ['unknown', null],
    [null, null],
  ])('born %j → %j (the year counts, not the birthday)', (birthday, expected) => {
    expect(calculateCompetitionAgeCategory(birthday, NOW)).toBe(expected);
  });
});

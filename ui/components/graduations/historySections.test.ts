import { describe, expect, it } from 'vitest';
import type { Graduation, Sport } from '@/services/graduationsApi';
import { editFormSearch, historySections } from './historySections';

const sport = (id: number, slug: string, canGraduate = true): Sport => ({
  id,
  name: slug,
  slug,
  canGraduate,
});
const entry = (
  id: number,
  sportId: number,
  dateAwarded: string,
  extra: Partial<Graduation> = {},
): Graduation => ({
  id,
  sportId,
  beltColor: 'Blue',
  stripes: 0,
  dateAwarded,
  ...extra,
});

const bjj = sport(1, 'bjj');
const judo = sport(2, 'judo');
const boxing = sport(3, 'boxing', false);

interface Case {
  name: string;
  sports: Sport[];
  bySlug: Record<string, Graduation[]>;
  expected: [string, number[]][];
}

describe('historySections', () => {
  it.each<Case>([
    {
      name: 'orders entries newest first whatever order they came in',
      sports: [bjj],
      bySlug: { bjj: [entry(1, 1, '2020-01-05'), entry(2, 1, '2024-03-01'), entry(3, 1, '2022-07-10')] },
      expected: [['bjj', [2, 3, 1]]],
    },
    {
      name: 'breaks a tie on the same day by the later record',
      sports: [bjj],
      bySlug: { bjj: [entry(4, 1, '2023-05-01T00:00:00Z'), entry(9, 1, '2023-05-01T00:00:00Z')] },
      expected: [['bjj', [9, 4]]],
    },
    {
      name: 'keeps the sports list order and leaves out sports without entries',
      sports: [judo, boxing, bjj, sport(4, 'karate')],
      bySlug: { bjj: [entry(1, 1, '2020-01-01')], judo: [entry(2, 2, '2019-01-01')], karate: [] },
      expected: [
        ['judo', [2]],
        ['bjj', [1]],
      ],
    },
    {
      name: 'shows nothing of a sport that does not grade',
      sports: [boxing],
      bySlug: { boxing: [entry(1, 3, '2020-01-01')] },
      expected: [],
    },
    { name: 'is empty without any entries', sports: [bjj, judo], bySlug: {}, expected: [] },
  ])('$name', ({ sports, bySlug, expected }) => {
    const sections = historySections(sports, bySlug);
    expect(sections.map((section) => [section.sport.slug, section.entries.map((e) => e.id)])).toEqual(
      expected,
    );
  });

  it('leaves the lists it was given untouched', () => {
    const list = [entry(1, 1, '2020-01-01'), entry(2, 1, '2021-01-01')];
    historySections([bjj], { bjj: list });
    expect(list.map((e) => e.id)).toEqual([1, 2]);
  });
});

describe('editFormSearch', () => {
  it('carries the entry, its day only, and leaves out empty texts', () => {
    expect(
      editFormSearch(7, entry(3, 1, '2024-02-29T00:00:00Z', { stripes: 2, awardedBy: 'Ana', notes: null })),
    ).toEqual({
      userId: 7,
      graduationId: 3,
      sportId: 1,
      beltColor: 'Blue',
      stripes: 2,
      dateAwarded: '2024-02-29',
      awardedBy: 'Ana',
    });
  });
});

import { describe, expect, it } from 'vitest';
import type { GraduationPath } from '@/services/graduationPathsApi';
import { DEFAULT_PATH_SORT, nextPathSort, sortPaths, type PathSort } from './pathSort';

const path = (id: number, over: Partial<GraduationPath>): GraduationPath => ({
  id,
  sportId: 1,
  gradeId: id,
  sourceGradeIds: [],
  name: `Path ${id}`,
  active: true,
  criteria: [],
  origin: 'custom',
  isModified: false,
  hasPendingRuleUpdate: false,
  ...over,
});

const paths = [
  path(1, { name: 'brown', gradeId: 76, qualifiedStudentCount: 2, sportId: 2 }),
  path(2, { name: 'Blue', gradeId: 66, active: false }),
  path(3, { name: 'purple', gradeId: 999, qualifiedStudentCount: 0 }),
];
const rungs: Record<number, number> = { 66: 66, 76: 76 };
const context = {
  sortOrderOf: (p: GraduationPath) => rungs[p.gradeId] ?? 0,
  sportNameOf: (p: GraduationPath) => (p.sportId === 1 ? 'Judo' : 'Brazilian Jiu-Jitsu'),
};

describe('path list order', () => {
  it.each<{ sort: PathSort; ids: number[] }>([
    { sort: DEFAULT_PATH_SORT, ids: [3, 2, 1] },
    { sort: { column: 'name', direction: 'asc' }, ids: [2, 1, 3] },
    { sort: { column: 'name', direction: 'desc' }, ids: [3, 1, 2] },
    { sort: { column: 'students', direction: 'asc' }, ids: [2, 3, 1] },
    { sort: { column: 'sport', direction: 'asc' }, ids: [1, 2, 3] },
    { sort: { column: 'status', direction: 'asc' }, ids: [2, 1, 3] },
  ])('$sort.column $sort.direction', ({ sort, ids }) => {
    expect(sortPaths(paths, sort, context).map((p) => p.id)).toEqual(ids);
  });

  it('flips the current column and starts others ascending', () => {
    const byName = nextPathSort(DEFAULT_PATH_SORT, 'name');
    expect(byName).toEqual({ column: 'name', direction: 'asc' });
    expect(nextPathSort(byName, 'name')).toEqual({ column: 'name', direction: 'desc' });
    expect(nextPathSort(byName, 'sport')).toEqual({ column: 'sport', direction: 'asc' });
  });
});

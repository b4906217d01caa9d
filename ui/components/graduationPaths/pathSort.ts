import type { GraduationPath } from '@/services/graduationPathsApi';

export type PathSortColumn = 'name' | 'students' | 'sport' | 'status';
export interface PathSort {
  column: PathSortColumn | null;
  direction: 'asc' | 'desc';
}

export const DEFAULT_PATH_SORT: PathSort = { column: null, direction: 'asc' };

/** Clicking the current column flips its direction; another column starts ascending. */
export function nextPathSort(current: PathSort, column: PathSortColumn): PathSort {
  if (current.column === column) return { column, direction: current.direction === 'asc' ? 'desc' : 'asc' };
  return { column, direction: 'asc' };
}

export interface PathSortContext {
  /** The target grade's rung, unknown grades counting 0. */
  sortOrderOf(path: GraduationPath): number;
  sportNameOf(path: GraduationPath): string;
}

/** By the target belt up the ladder, unless a column says otherwise. */
export function sortPaths(
  paths: GraduationPath[],
  sort: PathSort,
  context: PathSortContext,
): GraduationPath[] {
  const sign = sort.direction === 'asc' ? 1 : -1;
  const key = (path: GraduationPath): number | string => {
    switch (sort.column) {
      case 'name':
        return path.name.toLocaleLowerCase();
      case 'students':
        return path.qualifiedStudentCount ?? -1;
      case 'sport':
        return context.sportNameOf(path).toLocaleLowerCase();
      case 'status':
        return path.active ? 1 : 0;
      default:
        return context.sortOrderOf(path);
    }
  };
  return [...paths].sort((a, b) => {
    const ka = key(a);
    const kb = key(b);
    if (ka < kb) return -sign;
    if (ka > kb) return sign;
    return 0;
  });
}

import { useGrades } from '@/hooks/grades/useGrades';
import { useSports } from '@/hooks/grades/useSports';
import type { Grade } from '@/services/gradesApi';

/** The sport of a path and its ladder, to name and colour the path's belts. */
export function usePathLadder(sportId: number | null | undefined) {
  const sports = useSports();
  const sport = sports.data?.find((candidate) => candidate.id === sportId) ?? null;
  const grades = useGrades(sport?.slug ?? null);
  const gradeById = (id: number | null | undefined): Grade | undefined =>
    grades.data?.find((grade) => grade.id === id);
  return { sport, grades: grades.data ?? [], gradeById };
}

import { useQuery } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';
import { BELT_COLORS, type BeltCategory } from '@/constants/belts';
import { gradesApi, type Grade } from '@/services/gradesApi';
import { useCurrentLanguage } from '@/stores/languageStore';

export const GRADES_QUERY_KEY = 'grades';

export function useGrades(slug: string | null | undefined) {
  const language = useCurrentLanguage();
  return useQuery({
    queryKey: [GRADES_QUERY_KEY, slug, language],
    queryFn: () => gradesApi.getGradesBySport(slug!),
    enabled: Boolean(slug),
    refetchOnMount: 'always',
  });
}

export interface GradeOption {
  label: string;
  value: string;
}

/** The plain belts of a ladder for the category; without a ladder, the belt code table. */
export function gradeOptionsFor(
  grades: Grade[] | undefined,
  category: BeltCategory,
  fallbackLabel: (code: string) => string,
): GradeOption[] {
  if (!grades?.length) return BELT_COLORS.map(({ code }) => ({ value: code, label: fallbackLabel(code) }));
  return grades
    .filter(
      (grade) => grade.stripes === 0 && (category === 'child' ? grade.isChildGrade : grade.isAdultGrade),
    )
    .sort((a, b) => a.sortOrder - b.sortOrder)
    .map((grade) => ({ value: grade.code, label: grade.name }));
}

/** The most stripes a belt carries in the ladder, never more than 4. */
export function maxStripesFor(grades: Grade[] | undefined, code: string): number {
  const stripes = (grades ?? []).filter((grade) => grade.code === code).map((grade) => grade.stripes);
  return Math.min(4, stripes.length ? Math.max(...stripes) : 0);
}

export function useGradeOptions(slug: string | null | undefined, category: BeltCategory) {
  const { t } = useTranslation('common');
  const grades = useGrades(slug);
  return {
    ...grades,
    options: gradeOptionsFor(grades.data, category, (code) =>
      t(`beltColors.${code}`, { defaultValue: code }),
    ),
    getMaxStripesForCode: (code: string) => maxStripesFor(grades.data, code),
  };
}

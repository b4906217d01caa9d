import { queryOptions, useQuery } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';
import { BELT_COLORS, beltDisplayColors, type BeltCategory } from '@/constants/belts';
import { gradesApi, type Grade } from '@/services/gradesApi';
import { getApiLanguage } from '@/services/apiSession';
import { useCurrentLanguage } from '@/stores/languageStore';
import { storedGradeName, storedGrades, useReferenceDataStore } from '@/stores/referenceDataStore';
import { gradeKeys } from './keys';
import { REFERENCE_STALE_TIME_MS, useSeedFromStore } from './referenceSeed';

/**
 * The service names the grades in the language the request carries. While a new language is
 * being applied the query key already names it but requests may still carry the old one; such
 * an answer is kept under the language it is really in and the query tries again.
 */
async function fetchGrades(slug: string, language: string): Promise<Grade[]> {
  const sent = getApiLanguage();
  const grades = await gradesApi.getGradesBySport(slug);
  useReferenceDataStore.getState().setGrades(slug, sent, grades);
  if (sent !== language) throw new Error(`Grades of ${slug} came in "${sent}" instead of "${language}"`);
  return grades;
}

export const gradesQueryOptions = (slug: string, language: string) =>
  queryOptions({
    queryKey: gradeKeys.ladder(slug, language),
    queryFn: () => fetchGrades(slug, language),
    staleTime: REFERENCE_STALE_TIME_MS,
  });

/** A sport's ladder in the current language: the stored copy first, then the service's answer. */
export function useGrades(slug: string | null | undefined) {
  const language = useCurrentLanguage();
  const stored = useReferenceDataStore((state) => (slug ? state.gradesBySlug[slug]?.[language] : undefined));
  const query = useQuery({
    ...gradesQueryOptions(slug ?? '', language),
    enabled: Boolean(slug),
    initialData: () => (slug ? storedGrades(slug, language) : undefined),
    initialDataUpdatedAt: 0,
    refetchOnMount: 'always',
    refetchOnWindowFocus: 'always',
  });
  useSeedFromStore(gradeKeys.ladder(slug ?? '', language), stored, Boolean(slug));
  return query;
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

/** The colours of a belt: its plain rung's in the ladder, else the belt code table's. */
export function gradeColorFor(grades: Grade[] | undefined, code: string): [string, string?] {
  const grade = grades?.find((entry) => entry.code === code && entry.stripes === 0);
  if (grade?.primaryColor)
    return grade.secondaryColor ? [grade.primaryColor, grade.secondaryColor] : [grade.primaryColor];
  return beltDisplayColors(code);
}

export function useGradeOptions(slug: string | null | undefined, category: BeltCategory) {
  const { t } = useTranslation('common');
  const grades = useGrades(slug);
  const fallbackLabel = (code: string) => t(`beltColors.${code}`, { defaultValue: code });
  return {
    ...grades,
    options: gradeOptionsFor(grades.data, category, fallbackLabel),
    getMaxStripesForCode: (code: string) => maxStripesFor(grades.data, code),
    getGradeColor: (code: string) => gradeColorFor(grades.data, code),
    getGradeLabel: (code: string) =>
      grades.data?.find((grade) => grade.code === code)?.name ?? fallbackLabel(code),
  };
}

/**
 * The label of a belt code anywhere in the interface: the name of the first stored grade with
 * that code in the current language, else the belt table's label, else the code itself.
 */
export function useBeltLabel() {
  const { t } = useTranslation('common');
  const language = useCurrentLanguage();
  const gradesBySlug = useReferenceDataStore((state) => state.gradesBySlug);
  return (code: string) =>
    storedGradeName(gradesBySlug, code, language) ?? t(`beltColors.${code}`, { defaultValue: code });
}

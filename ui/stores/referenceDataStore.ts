import { create } from 'zustand';
import { persist } from 'zustand/middleware';
import type { Grade } from '@/services/gradesApi';
import type { Sport } from '@/services/graduationsApi';
import { persistedStorage } from '@/stores/persistedStorage';

export const REFERENCE_DATA_STORAGE_KEY = 'kora-reference-data';

/** A sports federation that issues licences. */
export interface Federation {
  id: number;
  slug: string;
  name: string;
  logoUrl?: string | null;
}

/** Grade names are localized by the service, so each ladder is kept per language. */
export type GradesBySlug = Record<string, Record<string, Grade[]>>;

/**
 * The last answers of the service's reference lists. They seed the queries at start so belts and
 * sport names show at once after a restart, and stay in place when a later fetch fails.
 */
export interface ReferenceDataState {
  sports: Sport[] | null;
  gradesBySlug: GradesBySlug;
  federations: Federation[] | null;
  isHydrated: boolean;
  setSports(sports: Sport[]): void;
  setGrades(slug: string, language: string, grades: Grade[]): void;
  setFederations(federations: Federation[]): void;
}

type PersistedReferenceData = Pick<ReferenceDataState, 'sports' | 'gradesBySlug' | 'federations'>;

export const useReferenceDataStore = create<ReferenceDataState>()(
  persist(
    (set) => ({
      sports: null,
      gradesBySlug: {},
      federations: null,
      isHydrated: false,
      setSports: (sports) => set({ sports }),
      setGrades: (slug, language, grades) =>
        set((state) => ({
          gradesBySlug: {
            ...state.gradesBySlug,
            [slug]: { ...state.gradesBySlug[slug], [language]: grades },
          },
        })),
      setFederations: (federations) => set({ federations }),
    }),
    {
      name: REFERENCE_DATA_STORAGE_KEY,
      storage: persistedStorage<PersistedReferenceData>(),
      partialize: (state): PersistedReferenceData => ({
        sports: state.sports,
        gradesBySlug: state.gradesBySlug,
        federations: state.federations,
      }),
      // A damaged entry must not take the lists' shapes with it: each field is checked on its own.
      merge: (persisted, current) => {
        const stored = (persisted ?? {}) as Partial<PersistedReferenceData>;
        return {
          ...current,
          sports: Array.isArray(stored.sports) ? stored.sports : current.sports,
          gradesBySlug:
            stored.gradesBySlug &&
            typeof stored.gradesBySlug === 'object' &&
            !Array.isArray(stored.gradesBySlug)
              ? stored.gradesBySlug
              : current.gradesBySlug,
          federations: Array.isArray(stored.federations) ? stored.federations : current.federations,
        };
      },
      onRehydrateStorage: () => () => useReferenceDataStore.setState({ isHydrated: true }),
    },
  ),
);

/** The stored ladder of a sport in one language, if any. */
export function storedGrades(slug: string, language: string): Grade[] | undefined {
  const grades = useReferenceDataStore.getState().gradesBySlug[slug]?.[language];
  return Array.isArray(grades) ? grades : undefined;
}

/** The name of the first stored grade with this belt code in the language. */
export function storedGradeName(
  gradesBySlug: GradesBySlug,
  code: string,
  language: string,
): string | undefined {
  for (const byLanguage of Object.values(gradesBySlug)) {
    const grade = byLanguage?.[language]?.find?.((entry) => entry.code === code);
    if (grade?.name) return grade.name;
  }
  return undefined;
}

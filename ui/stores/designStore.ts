import { create } from 'zustand';
import { persist } from 'zustand/middleware';
import { persistedStorage } from '@/stores/persistedStorage';

export type ClassItemDesign = 'classic' | 'compact';
export type HomeViewMode = 'day' | 'week' | 'month';

/** Heights of the schedule's cards, by design. */
export const CLASS_CARD_HEIGHT: Record<ClassItemDesign, number> = { classic: 216, compact: 100 };
export const TASK_CARD_HEIGHT = 156;

/** Display preferences of the schedule. */
export interface DesignState {
  classItemDesign: ClassItemDesign;
  homeViewMode: HomeViewMode;
  hasSetHomeViewMode: boolean;
  showSubscribedCoursesOnly: boolean;
  isHydrated: boolean;
  setClassItemDesign(design: ClassItemDesign): void;
  setHomeViewMode(mode: HomeViewMode): void;
  setShowSubscribedCoursesOnly(value: boolean): void;
}

type PersistedDesign = Pick<
  DesignState,
  'classItemDesign' | 'homeViewMode' | 'hasSetHomeViewMode' | 'showSubscribedCoursesOnly'
>;

export const useDesignStore = create<DesignState>()(
  persist(
    (set) => ({
      classItemDesign: 'classic',
      homeViewMode: 'day',
      hasSetHomeViewMode: false,
      showSubscribedCoursesOnly: false,
      isHydrated: false,
      setClassItemDesign: (classItemDesign) => set({ classItemDesign }),
      setHomeViewMode: (homeViewMode) => set({ homeViewMode, hasSetHomeViewMode: true }),
      setShowSubscribedCoursesOnly: (showSubscribedCoursesOnly) => set({ showSubscribedCoursesOnly }),
    }),
    {
      name: 'design-storage',
      storage: persistedStorage<PersistedDesign>(),
      partialize: (state): PersistedDesign => ({
        classItemDesign: state.classItemDesign,
        homeViewMode: state.homeViewMode,
        hasSetHomeViewMode: state.hasSetHomeViewMode,
        showSubscribedCoursesOnly: state.showSubscribedCoursesOnly,
      }),
      onRehydrateStorage: () => () => useDesignStore.setState({ isHydrated: true }),
    },
  ),
);

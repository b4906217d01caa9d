import { create } from 'zustand';
import {
  DEFAULT_OWNER_CLASS_SORT,
  defaultOwnerClassFilters,
  type OwnerClassFilters,
  type OwnerClassSort,
} from '@/utils/schedule/ownerClasses';

export type OwnerClassesViewMode = 'list' | 'calendar';

interface OwnerClassesState {
  filters: OwnerClassFilters;
  showFilters: boolean;
  sortBy: OwnerClassSort;
  selectedRuleId: number | null;
  viewMode: OwnerClassesViewMode;
  setFilters(change: Partial<OwnerClassFilters>): void;
  setSortBy(sortBy: OwnerClassSort): void;
  setSelectedRuleId(ruleId: number | null): void;
  setViewMode(viewMode: OwnerClassesViewMode): void;
  resetFilters(): void;
  resetDates(): void;
  toggleFilters(): void;
}

/** The owner's class list filters: kept while the app runs, never stored. */
export const useOwnerClassesStore = create<OwnerClassesState>()((set) => ({
  filters: defaultOwnerClassFilters(),
  showFilters: false,
  sortBy: DEFAULT_OWNER_CLASS_SORT,
  selectedRuleId: null,
  viewMode: 'list',
  setFilters: (change) => set((state) => ({ filters: { ...state.filters, ...change } })),
  setSortBy: (sortBy) => set({ sortBy }),
  setSelectedRuleId: (selectedRuleId) => set({ selectedRuleId }),
  setViewMode: (viewMode) => set({ viewMode }),
  // "Today" is read again: a list left open overnight resets to the new day.
  resetFilters: () => set({ filters: defaultOwnerClassFilters(), sortBy: DEFAULT_OWNER_CLASS_SORT }),
  resetDates: () =>
    set((state) => ({
      filters: { ...state.filters, startDate: defaultOwnerClassFilters().startDate, endDate: null },
    })),
  toggleFilters: () => set((state) => ({ showFilters: !state.showFilters })),
}));

import { create } from 'zustand';
import { DEFAULT_USER_FILTERS, type UserFilters } from '@/components/members/userFilters';

/**
 * The hand-off between a member list and the filter screen: the list leaves its filters and
 * where to send the new ones, the filter screen reads them and answers through `onSelect`. Only
 * the last hand-off is kept.
 */
export interface UserFiltersState {
  filters: UserFilters;
  onSelect: ((filters: UserFilters) => void) | null;
  hideStatusFilter: boolean;
  open(request: {
    filters: UserFilters;
    onSelect(filters: UserFilters): void;
    hideStatusFilter: boolean;
  }): void;
  clear(): void;
}

export const useUserFiltersStore = create<UserFiltersState>((set) => ({
  filters: DEFAULT_USER_FILTERS,
  onSelect: null,
  hideStatusFilter: false,
  open: ({ filters, onSelect, hideStatusFilter }) => set({ filters, onSelect, hideStatusFilter }),
  clear: () => set({ filters: DEFAULT_USER_FILTERS, onSelect: null, hideStatusFilter: false }),
}));

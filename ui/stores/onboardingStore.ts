import { create } from 'zustand';
import { persist } from 'zustand/middleware';
import { persistedStorage } from '@/stores/persistedStorage';

/** Whether this device has ever had a signed-in user: newcomers see the onboarding first. */
export interface OnboardingState {
  hasEverLoggedIn: boolean;
  isHydrated: boolean;
  setHasEverLoggedIn(value: boolean): void;
}

/** Where the store keeps its state on the device (the page shell reads it too). */
export const ONBOARDING_STORAGE_KEY = 'kora-onboarding-storage';

export const useOnboardingStore = create<OnboardingState>()(
  persist(
    (set) => ({
      hasEverLoggedIn: false,
      isHydrated: false,
      setHasEverLoggedIn: (hasEverLoggedIn) => set({ hasEverLoggedIn }),
    }),
    {
      name: ONBOARDING_STORAGE_KEY,
      storage: persistedStorage<Pick<OnboardingState, 'hasEverLoggedIn'>>(),
      partialize: (state) => ({ hasEverLoggedIn: state.hasEverLoggedIn }),
      onRehydrateStorage: () => () => useOnboardingStore.setState({ isHydrated: true }),
    },
  ),
);

export const useHasEverLoggedIn = () => useOnboardingStore((state) => state.hasEverLoggedIn);
export const markEverLoggedIn = () => useOnboardingStore.getState().setHasEverLoggedIn(true);

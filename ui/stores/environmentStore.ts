import { create } from 'zustand';
import { persist } from 'zustand/middleware';
import { persistedStorage } from '@/stores/persistedStorage';

export type Environment = 'prod' | 'dev';

interface EnvironmentState {
  environment: Environment;
  isHydrated: boolean;
  setEnvironment(environment: Environment): void;
}

type PersistedEnvironment = Pick<EnvironmentState, 'environment'>;

export const ENVIRONMENT_STORAGE_KEY = 'kora-environment-storage';

/**
 * Which service environment the developer tools point at. The choice is deliberately
 * forgotten at every start: a build that silently reopens on "dev" would look broken to
 * a user who never saw the switcher.
 */
export const useEnvironmentStore = create<EnvironmentState>()(
  persist(
    (set) => ({
      environment: 'prod',
      isHydrated: false,
      setEnvironment: (environment) => set({ environment }),
    }),
    {
      name: ENVIRONMENT_STORAGE_KEY,
      storage: persistedStorage<PersistedEnvironment>(),
      partialize: (state): PersistedEnvironment => ({ environment: state.environment }),
      onRehydrateStorage: () => () => {
        useEnvironmentStore.setState({ isHydrated: true, environment: 'prod' });
      },
    },
  ),
);

export const useEnvironment = () => useEnvironmentStore((state) => state.environment);
export const useIsEnvironmentHydrated = () => useEnvironmentStore((state) => state.isHydrated);

import { create } from 'zustand';
import { persist } from 'zustand/middleware';
import { applyCatalogLanguage } from '@/i18n/i18n';
import {
  DEFAULT_LANGUAGE,
  isSupportedLanguage,
  type LanguageCode,
  type LanguagePreference,
} from '@/i18n/languages';
import { setApiLanguage } from '@/services/apiSession';
import { persistedStorage } from '@/stores/persistedStorage';
import { preloadDateLocale } from '@/utils/dateLocale';
import { getDeviceLanguage } from '@/utils/deviceLanguage';

interface LanguageState {
  preference: LanguagePreference;
  /** Never persisted: recomputed from the preference at every start. */
  currentLanguage: LanguageCode;
  isHydrated: boolean;
  setLanguagePreference(preference: LanguagePreference): Promise<void>;
}

type PersistedLanguage = Pick<LanguageState, 'preference'>;

export const LANGUAGE_STORAGE_KEY = 'kora-language-storage';

export function resolveLanguagePreference(preference: unknown): LanguageCode {
  return isSupportedLanguage(preference) ? preference : getDeviceLanguage();
}

/**
 * Applies a language everywhere, in this order: the store, the catalogs (every mounted text
 * redraws), then the API client's `lang`. The date locale downloads beside the catalogs rather
 * than after them, and nothing waits for it.
 */
async function applyLanguage(preference: LanguagePreference): Promise<LanguageCode> {
  const language = resolveLanguagePreference(preference);
  useLanguageStore.setState({ preference, currentLanguage: language });
  void preloadDateLocale(language);
  try {
    await applyCatalogLanguage(language);
  } catch (error) {
    console.warn(`[i18n] Catalogs of "${language}" failed to load`, error);
  }
  // A later choice made while the catalogs loaded takes precedence.
  if (useLanguageStore.getState().currentLanguage !== language) return language;
  setApiLanguage(language);
  return language;
}

export const useLanguageStore = create<LanguageState>()(
  persist(
    (): LanguageState => ({
      preference: 'system',
      currentLanguage: DEFAULT_LANGUAGE,
      isHydrated: false,
      setLanguagePreference: async (preference) => {
        await applyLanguage(preference);
      },
    }),
    {
      name: LANGUAGE_STORAGE_KEY,
      storage: persistedStorage<PersistedLanguage>(),
      partialize: (state): PersistedLanguage => ({ preference: state.preference }),
      merge: (persisted, current) => {
        const stored = (persisted as Partial<PersistedLanguage> | undefined)?.preference;
        const preference = stored === 'system' || isSupportedLanguage(stored) ? stored : current.preference;
        return { ...current, preference };
      },
      onRehydrateStorage: () => (state, error) => {
        const preference = error || !state ? null : state.preference;
        const ready = preference ? applyLanguage(preference) : applyFallback();
        void ready.finally(() => useLanguageStore.setState({ isHydrated: true }));
      },
    },
  ),
);

/** Loading the stored preference failed: French, without touching what is stored. */
async function applyFallback(): Promise<void> {
  useLanguageStore.setState({ currentLanguage: DEFAULT_LANGUAGE });
  await applyCatalogLanguage(DEFAULT_LANGUAGE).catch(() => undefined);
  setApiLanguage(DEFAULT_LANGUAGE);
}

export const useLanguagePreference = () => useLanguageStore((state) => state.preference);
export const useCurrentLanguage = () => useLanguageStore((state) => state.currentLanguage);
export const useIsLanguageHydrated = () => useLanguageStore((state) => state.isHydrated);

import { create } from 'zustand';
import { persist } from 'zustand/middleware';
import type { Academy } from '@/services/academiesApi';
import type { User } from '@/services/authApi';
import { persistedStorage } from '@/stores/persistedStorage';
import {
  academiesEqual,
  normaliseProfile,
  type AcademiesCache,
  type AcademyRecord,
  type ProfileUser,
} from '@/stores/profileNormalisation';

export const PROFILE_STORAGE_KEY = 'dojova-profile-storage';

/**
 * The signed-in user and the current academy. Every role question is asked of the current
 * academy, so the two are kept consistent by one set of rules (profileNormalisation) whatever
 * changes them: a fresh user from the service, a partial update, the chooser or a fetched academy.
 */
export interface ProfileState {
  user: User | null;
  activeAcademyId: number | null;
  academiesCache: AcademiesCache<Academy>;
  academyThemeVariants: Record<number, string>;
  isAcademySwitcherOpen: boolean;
  setUser(user: User | null): void;
  updateUser(partial: Partial<User>): void;
  setActiveAcademy(academyId: number | null, academy?: Academy | null): void;
  setAcademyInCache(academy: Partial<Academy> | null | undefined): void;
  setAcademyThemeVariant(academyId: number, variant: string): void;
  getAcademyThemeVariant(academyId: number): string | undefined;
  openAcademySwitcher(): void;
  closeAcademySwitcher(): void;
  clearProfile(): void;
  clearProfileState(): void;
}

type PersistedProfile = Pick<
  ProfileState,
  'user' | 'activeAcademyId' | 'academiesCache' | 'academyThemeVariants'
>;

const EMPTY_PROFILE = {
  user: null,
  activeAcademyId: null,
  academiesCache: {},
  academyThemeVariants: {},
  isAcademySwitcherOpen: false,
} satisfies Partial<ProfileState>;

function normalised(user: User | null, wished: number | null, cache: AcademiesCache<Academy>) {
  // The session's `User` and the cache's `Academy` are wider than what the rules read.
  const result = normaliseProfile(user as ProfileUser | null, wished, cache as AcademiesCache<AcademyRecord>);
  return {
    user: result.user as unknown as User | null,
    activeAcademyId: result.activeAcademyId,
    academiesCache: result.academiesCache as AcademiesCache<Academy>,
  };
}

export const useProfileStore = create<ProfileState>()(
  persist(
    (set, get) => ({
      ...EMPTY_PROFILE,

      setUser: (user) => {
        const { activeAcademyId, academiesCache } = get();
        set(normalised(user, activeAcademyId, academiesCache));
      },

      updateUser: (partial) => {
        const { user, activeAcademyId, academiesCache } = get();
        if (!user) return;
        const wished = typeof partial.academy_id === 'number' ? partial.academy_id : activeAcademyId;
        set(normalised({ ...user, ...partial } as User, wished, academiesCache));
      },

      setActiveAcademy: (academyId, academy) => {
        const { user, activeAcademyId, academiesCache } = get();
        const ownAcademy = (user?.academy ?? null) as AcademyRecord | null;
        if (academyId === activeAcademyId) {
          if (academy ? academiesEqual(academy, ownAcademy) : !ownAcademy) return;
        }
        const cache = { ...academiesCache };
        if (academy && academyId !== null) cache[academyId] = { ...cache[academyId], ...academy };
        if (!user) {
          set({ activeAcademyId: academyId, academiesCache: cache });
          return;
        }
        const chosen = academy ?? (academyId !== null ? cache[academyId] : null) ?? null;
        set(normalised({ ...user, academy_id: academyId, academy: chosen } as User, academyId, cache));
      },

      setAcademyInCache: (academy) => {
        if (!academy || typeof academy.id !== 'number') return;
        const id = academy.id;
        const { user, activeAcademyId, academiesCache } = get();
        const previous = academiesCache[id];
        const entry = { ...previous, ...academy } as Academy;
        const ownAcademy = (user?.academy ?? null) as AcademyRecord | null;
        const isUserAcademy = ownAcademy?.id === id;
        const unchanged = previous !== undefined && academiesEqual(previous, entry);
        if (unchanged && ((activeAcademyId !== id && !isUserAcademy) || academiesEqual(ownAcademy, entry)))
          return;
        const cache = { ...academiesCache, [id]: entry };
        if (user && isUserAcademy) {
          set(normalised({ ...user, academy: entry } as User, activeAcademyId, cache));
        } else {
          set({ academiesCache: cache });
        }
      },

      setAcademyThemeVariant: (academyId, variant) =>
        set((state) => ({ academyThemeVariants: { ...state.academyThemeVariants, [academyId]: variant } })),
      getAcademyThemeVariant: (academyId) => get().academyThemeVariants[academyId],

      openAcademySwitcher: () => set({ isAcademySwitcherOpen: true }),
      closeAcademySwitcher: () => set({ isAcademySwitcherOpen: false }),

      clearProfile: () => set({ ...EMPTY_PROFILE }),
      clearProfileState: () => {
        try {
          set({ ...EMPTY_PROFILE });
        } catch (error) {
          console.warn('[Profile] Clearing the profile failed', error);
        }
      },
    }),
    {
      name: PROFILE_STORAGE_KEY,
      storage: persistedStorage<PersistedProfile>(),
      partialize: (state): PersistedProfile => ({
        user: state.user,
        activeAcademyId: state.activeAcademyId,
        academiesCache: state.academiesCache,
        academyThemeVariants: state.academyThemeVariants,
      }),
    },
  ),
);

export const useUser = () => useProfileStore((state) => state.user);
export const useUserId = () => useProfileStore((state) => state.user?.id ?? null);
export const useActiveAcademyId = () => useProfileStore((state) => state.activeAcademyId);
/** The current academy's record as held on the user (the draft academy when there is no current one). */
export const useActiveAcademy = () =>
  useProfileStore((state) => (state.user?.academy ?? null) as Academy | null);
export const useIsAcademySwitcherOpen = () => useProfileStore((state) => state.isAcademySwitcherOpen);

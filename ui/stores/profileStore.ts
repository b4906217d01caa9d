import { create } from 'zustand';
import { persist } from 'zustand/middleware';
import type { Academy } from '@/services/academyTypes';
import type { User } from '@/services/userTypes';
import { persistedStorage } from '@/stores/persistedStorage';
import {
  academiesEqual,
  normaliseProfile,
  type AcademyLookup,
  type AcademyRecord,
  type ProfileUser,
} from '@/stores/profileNormalisation';

export const PROFILE_STORAGE_KEY = 'dojova-profile-storage';

let academyRecords: AcademyLookup<Academy> = () => undefined;

/**
 * Where the store finds the record of an academy it makes current without being handed one: the
 * query cache, which the academies feature plugs in. Server data is kept there, not here.
 */
export function setAcademyRecordSource(lookup: AcademyLookup<Academy>): void {
  academyRecords = lookup;
}

/**
 * The signed-in user and the current academy. Every role question is asked of the current
 * academy, so the two are kept consistent by one set of rules (profileNormalisation) whatever
 * changes them: a fresh user from the service, a partial update, the chooser or a fetched academy.
 */
export interface ProfileState {
  user: User | null;
  activeAcademyId: number | null;
  academyThemeVariants: Record<number, string>;
  isAcademySwitcherOpen: boolean;
  setUser(user: User | null): void;
  updateUser(partial: Partial<User>): void;
  setActiveAcademy(academyId: number | null, academy?: Academy | null): void;
  /** A fresher copy of the current academy: laid over the one held on the user. */
  mergeAcademy(academy: Partial<Academy> | null | undefined): void;
  setAcademyThemeVariant(academyId: number, variant: string): void;
  getAcademyThemeVariant(academyId: number): string | undefined;
  openAcademySwitcher(): void;
  closeAcademySwitcher(): void;
  clearProfile(): void;
  clearProfileState(): void;
}

type PersistedProfile = Pick<ProfileState, 'user' | 'activeAcademyId' | 'academyThemeVariants'>;

const EMPTY_PROFILE = {
  user: null,
  activeAcademyId: null,
  academyThemeVariants: {},
  isAcademySwitcherOpen: false,
} satisfies Partial<ProfileState>;

/** What is known of an academy: the query cache's copy, under the one the user already holds. */
function knownAcademy(held: User | null): AcademyLookup<AcademyRecord> {
  return (academyId) => {
    const fetched = academyRecords(academyId);
    const kept = held?.academy?.id === academyId ? held.academy : undefined;
    return fetched || kept ? ({ ...kept, ...fetched } as AcademyRecord) : undefined;
  };
}

function normalised(user: User | null, wished: number | null, held: User | null) {
  // The session's `User` and the service's `Academy` are wider than what the rules read.
  const result = normaliseProfile(user as ProfileUser | null, wished, knownAcademy(held));
  return { user: result.user as unknown as User | null, activeAcademyId: result.activeAcademyId };
}

export const useProfileStore = create<ProfileState>()(
  persist(
    (set, get) => ({
      ...EMPTY_PROFILE,

      setUser: (user) => {
        const { activeAcademyId, user: held } = get();
        set(normalised(user, activeAcademyId, held));
      },

      updateUser: (partial) => {
        const { user, activeAcademyId } = get();
        if (!user) return;
        const wished = typeof partial.academy_id === 'number' ? partial.academy_id : activeAcademyId;
        set(normalised({ ...user, ...partial } as User, wished, user));
      },

      setActiveAcademy: (academyId, academy) => {
        const { user, activeAcademyId } = get();
        const ownAcademy = (user?.academy ?? null) as AcademyRecord | null;
        if (academyId === activeAcademyId) {
          if (academy ? academiesEqual(academy, ownAcademy) : !ownAcademy) return;
        }
        if (!user) {
          set({ activeAcademyId: academyId });
          return;
        }
        const chosen =
          academy ??
          (academyId !== null ? (knownAcademy(user)(academyId) as Academy | undefined) : null) ??
          null;
        set(normalised({ ...user, academy_id: academyId, academy: chosen } as User, academyId, user));
      },

      mergeAcademy: (academy) => {
        if (!academy || typeof academy.id !== 'number') return;
        const { user, activeAcademyId } = get();
        const held = (user?.academy ?? null) as AcademyRecord | null;
        if (!user || held?.id !== academy.id) return;
        const entry = { ...held, ...academy } as AcademyRecord;
        if (academiesEqual(held, entry)) return;
        set(normalised({ ...user, academy: entry } as User, activeAcademyId, user));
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
        academyThemeVariants: state.academyThemeVariants,
      }),
    },
  ),
);

/** The best copy of an academy the client holds: the query cache's, else the one on the user. */
export function academyRecord(academyId: number): Academy | null {
  return (knownAcademy(useProfileStore.getState().user)(academyId) as Academy | undefined) ?? null;
}

export const useUser = () => useProfileStore((state) => state.user);
export const useUserId = () => useProfileStore((state) => state.user?.id ?? null);
export const useActiveAcademyId = () => useProfileStore((state) => state.activeAcademyId);
/** The current academy's record as held on the user (the draft academy when there is no current one). */
export const useActiveAcademy = () =>
  useProfileStore((state) => (state.user?.academy ?? null) as Academy | null);
export const useIsAcademySwitcherOpen = () => useProfileStore((state) => state.isAcademySwitcherOpen);

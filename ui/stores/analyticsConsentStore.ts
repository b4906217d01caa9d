import { create } from 'zustand';
import { persist } from 'zustand/middleware';
import { persistedStorage } from '@/stores/persistedStorage';

export const ANALYTICS_CONSENT_KEY = 'kora-analytics-consent';
/** An answer older than this is asked again: 180 days. */
export const CONSENT_REASK_MS = 15_552_000_000;

export interface AnalyticsConsentState {
  hasConsented: boolean | null;
  consentedAt: string | null;
  isHydrated: boolean;
  answer(consented: boolean, at?: Date): void;
  clear(): void;
}

type PersistedConsent = Pick<AnalyticsConsentState, 'hasConsented' | 'consentedAt'>;

export const useAnalyticsConsentStore = create<AnalyticsConsentState>()(
  persist(
    (set) => ({
      hasConsented: null,
      consentedAt: null,
      isHydrated: false,
      answer: (hasConsented, at = new Date()) => set({ hasConsented, consentedAt: at.toISOString() }),
      clear: () => set({ hasConsented: null, consentedAt: null }),
    }),
    {
      name: ANALYTICS_CONSENT_KEY,
      storage: persistedStorage<PersistedConsent>(),
      partialize: (state): PersistedConsent => ({
        hasConsented: state.hasConsented,
        consentedAt: state.consentedAt,
      }),
      onRehydrateStorage: () => () => useAnalyticsConsentStore.setState({ isHydrated: true }),
    },
  ),
);

/** Whether a stored answer has to be asked again: older than 180 days, or without a date. */
export function isConsentReaskDue(consentedAt: string | null, now: number): boolean {
  const at = consentedAt ? Date.parse(consentedAt) : Number.NaN;
  return !Number.isFinite(at) || now - at > CONSENT_REASK_MS;
}

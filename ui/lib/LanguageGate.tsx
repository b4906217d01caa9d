import type { ReactNode } from 'react';
import { useIsLanguageHydrated } from '@/stores/languageStore';

/**
 * Draws nothing until the stored language preference has been applied, so the first screen
 * already speaks the user's language instead of flashing the default one.
 */
export function LanguageGate({ children }: { children: ReactNode }) {
  const ready = useIsLanguageHydrated();
  return ready ? children : null;
}

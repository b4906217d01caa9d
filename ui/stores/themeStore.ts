import { create } from 'zustand';
import {
  DEFAULT_THEME_VARIANT,
  resolveVariant,
  type ThemeMode,
  type ThemeVariant,
} from '@/constants/themePalettes';
import { useProfileStore } from '@/stores/profileStore';

export const THEME_MODE_KEY = '@app_theme_mode';
export const THEME_VARIANT_KEY = '@app_theme_variant';

function readItem(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

function writeItem(key: string, value: string): void {
  try {
    localStorage.setItem(key, value);
  } catch {
    // The choice still holds until the page is reloaded.
  }
}

function readMode(): ThemeMode {
  const stored = readItem(THEME_MODE_KEY);
  return stored === 'light' || stored === 'dark' || stored === 'system' ? stored : 'system';
}

interface ThemeState {
  mode: ThemeMode;
  /** The variant chosen outside any academy; an academy's own choice takes precedence. */
  variant: ThemeVariant;
  setMode(mode: ThemeMode): void;
  setVariant(variant: ThemeVariant): void;
}

export const useThemeStore = create<ThemeState>()((set) => ({
  mode: readMode(),
  variant: resolveVariant(readItem(THEME_VARIANT_KEY) ?? DEFAULT_THEME_VARIANT),
  setMode: (mode) => {
    writeItem(THEME_MODE_KEY, mode);
    set({ mode });
  },
  setVariant: (variant) => {
    writeItem(THEME_VARIANT_KEY, variant);
    set({ variant });
    // Choosing a variant inside an academy also makes it that academy's own.
    const { activeAcademyId, setAcademyThemeVariant } = useProfileStore.getState();
    if (activeAcademyId !== null) setAcademyThemeVariant(activeAcademyId, variant);
  },
}));

/** The variant in force: the current academy's own choice, else the stored one. */
export function useThemeVariant(): ThemeVariant {
  const stored = useThemeStore((state) => state.variant);
  const academyVariant = useProfileStore((state) =>
    state.activeAcademyId !== null ? state.academyThemeVariants[state.activeAcademyId] : undefined,
  );
  return resolveVariant(academyVariant ?? stored);
}

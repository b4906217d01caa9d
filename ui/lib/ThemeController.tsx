import { MantineProvider } from '@mantine/core';
import { useEffect, useMemo, useState, type ReactNode } from 'react';
import type { ColorScheme } from '@/constants/themePalettes';
import { buildTheme, paletteVariables } from '@/lib/theme';
import { useThemeStore, useThemeVariant } from '@/stores/themeStore';

const DARK_QUERY = '(prefers-color-scheme: dark)';

function useSystemScheme(): ColorScheme {
  const query = () => (typeof window.matchMedia === 'function' ? window.matchMedia(DARK_QUERY) : null);
  const [scheme, setScheme] = useState<ColorScheme>(() => (query()?.matches ? 'dark' : 'light'));
  useEffect(() => {
    const list = query();
    if (!list) return;
    const onChange = () => setScheme(list.matches ? 'dark' : 'light');
    list.addEventListener?.('change', onChange);
    return () => list.removeEventListener?.('change', onChange);
  }, []);
  return scheme;
}

/** The colour scheme in force: the stored mode, or the system's dark setting for "system". */
export function useColorScheme(): ColorScheme {
  const mode = useThemeStore((state) => state.mode);
  const system = useSystemScheme();
  return mode === 'system' ? system : mode;
}

/** Draws everything in the chosen mode and variant (the current academy's own variant first). */
export function ThemeController({ children }: { children: ReactNode }) {
  const scheme = useColorScheme();
  const variant = useThemeVariant();
  const theme = useMemo(() => buildTheme(variant, scheme), [variant, scheme]);
  const resolver = useMemo(() => paletteVariables(variant), [variant]);
  return (
    <MantineProvider theme={theme} forceColorScheme={scheme} cssVariablesResolver={resolver}>
      {children}
    </MantineProvider>
  );
}

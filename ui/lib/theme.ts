import { createTheme, type MantineColorsTuple, type CSSVariablesResolver } from '@mantine/core';
import { paletteFor, type ColorScheme, type ThemeVariant } from '@/constants/themePalettes';

export const TEXT_FONT = 'Lexend, system-ui, -apple-system, "Segoe UI", Roboto, sans-serif';
export const DISPLAY_FONT = '"Barlow Condensed", Lexend, system-ui, sans-serif';
export const MONO_FONT = '"JetBrains Mono", ui-monospace, SFMono-Regular, Menlo, Consolas, monospace';

function mix(hex: string, target: number, amount: number): string {
  const value = Number.parseInt(hex.slice(1), 16);
  const channel = (shift: number) => {
    const c = (value >> shift) & 255;
    return Math.round(c + (target - c) * amount)
      .toString(16)
      .padStart(2, '0');
  };
  return `#${channel(16)}${channel(8)}${channel(0)}`;
}

/** Ten shades around the accent, the accent itself at index 6 (the shade Mantine draws with). */
export function shadesOf(accent: string): MantineColorsTuple {
  const lighter = [0.92, 0.8, 0.65, 0.5, 0.32, 0.16].map((amount) => mix(accent, 255, amount));
  const darker = [0.15, 0.3, 0.45].map((amount) => mix(accent, 0, amount));
  return [...lighter, accent, ...darker] as unknown as MantineColorsTuple;
}

export function buildTheme(variant: ThemeVariant, scheme: ColorScheme) {
  return createTheme({
    primaryColor: 'brand',
    primaryShade: 6,
    colors: { brand: shadesOf(paletteFor(variant, scheme).primary) },
    fontFamily: TEXT_FONT,
    fontFamilyMonospace: MONO_FONT,
    headings: { fontFamily: DISPLAY_FONT },
    defaultRadius: 'md',
    focusRing: 'auto',
  });
}

/** The default theme, for code drawn outside the theme controller (tests, the first screen). */
export const theme = buildTheme('deepBlue', 'light');

/** The palette's named colours as CSS variables (`--dojova-background`, …) for both schemes. */
export function paletteVariables(variant: ThemeVariant): CSSVariablesResolver {
  const toVariables = (scheme: ColorScheme) =>
    Object.fromEntries(
      Object.entries(paletteFor(variant, scheme)).map(([name, value]) => [`--dojova-${name}`, value]),
    );
  return () => ({ variables: {}, light: toVariables('light'), dark: toVariables('dark') });
}

/**
 * The colour variants a user (or an academy) can choose, each with a light and a dark palette.
 * Only the accent differs between variants; the neutrals are shared so every variant stays
 * readable in both modes.
 */
export const THEME_VARIANTS = [
  'default',
  'purple',
  'green',
  'orange',
  'pink',
  'black',
  'red',
  'indigo',
  'teal',
  'yellow',
  'cyan',
  'deepBlue',
  'dojova',
] as const;

export type ThemeVariant = (typeof THEME_VARIANTS)[number];
export type ThemeMode = 'light' | 'dark' | 'system';
export type ColorScheme = 'light' | 'dark';

export const DEFAULT_THEME_VARIANT: ThemeVariant = 'deepBlue';

/** Display names are fixed French texts, whatever the interface language. */
export const THEME_VARIANT_NAMES: Record<ThemeVariant, string> = {
  default: 'Défaut',
  purple: 'Violet',
  green: 'Vert émeraude',
  orange: 'Orange ambré',
  pink: 'Rose',
  black: 'Noir',
  red: 'Rouge cramoisi',
  indigo: 'Indigo',
  teal: 'Sarcelle',
  yellow: 'Jaune',
  cyan: 'Cyan',
  deepBlue: 'Bleu profond',
  dojova: 'DOJOVA',
};

export interface Palette {
  background: string;
  surface: string;
  card: string;
  text: string;
  textSecondary: string;
  textMuted: string;
  border: string;
  primary: string;
  tint: string;
  onPrimary: string;
  success: string;
  error: string;
  warning: string;
  info: string;
  tabIconDefault: string;
  tabIconSelected: string;
}

/** Accent of each variant: [light mode, dark mode]. */
const ACCENTS: Record<ThemeVariant, [string, string]> = {
  default: ['#2563eb', '#60a5fa'],
  purple: ['#7c3aed', '#a78bfa'],
  green: ['#059669', '#34d399'],
  orange: ['#d97706', '#fbbf24'],
  pink: ['#db2777', '#f472b6'],
  black: ['#111111', '#e5e5e5'],
  red: ['#b91c1c', '#f87171'],
  indigo: ['#4338ca', '#818cf8'],
  teal: ['#0f766e', '#2dd4bf'],
  yellow: ['#ca8a04', '#facc15'],
  cyan: ['#0891b2', '#22d3ee'],
  deepBlue: ['#1e3a8a', '#3b82f6'],
  dojova: ['#c8102e', '#ef4444'],
};

const NEUTRALS: Record<ColorScheme, Omit<Palette, 'primary' | 'tint' | 'onPrimary' | 'tabIconSelected'>> = {
  light: {
    background: '#f5f6f8',
    surface: '#ffffff',
    card: '#ffffff',
    text: '#111827',
    textSecondary: '#4b5563',
    textMuted: '#6b7280',
    border: '#e5e7eb',
    success: '#16a34a',
    error: '#dc2626',
    warning: '#d97706',
    info: '#2563eb',
    tabIconDefault: '#6b7280',
  },
  dark: {
    background: '#0b0d12',
    surface: '#151821',
    card: '#1c202b',
    text: '#f3f4f6',
    textSecondary: '#d1d5db',
    textMuted: '#9ca3af',
    border: '#2a2f3b',
    success: '#22c55e',
    error: '#f87171',
    warning: '#fbbf24',
    info: '#60a5fa',
    tabIconDefault: '#9ca3af',
  },
};

export function isThemeVariant(value: unknown): value is ThemeVariant {
  return typeof value === 'string' && (THEME_VARIANTS as readonly string[]).includes(value);
}

/** A key that is not listed (an old or mistyped one) falls back to the default variant. */
export function resolveVariant(value: unknown): ThemeVariant {
  return isThemeVariant(value) ? value : DEFAULT_THEME_VARIANT;
}

/** Black or white, whichever reads better on the accent. */
function textOn(hex: string): string {
  const value = Number.parseInt(hex.slice(1), 16);
  const [r, g, b] = [(value >> 16) & 255, (value >> 8) & 255, value & 255];
  return 0.299 * r + 0.587 * g + 0.114 * b > 150 ? '#111111' : '#ffffff';
}

export function paletteFor(variant: unknown, scheme: ColorScheme): Palette {
  const accent = ACCENTS[resolveVariant(variant)][scheme === 'dark' ? 1 : 0];
  return {
    ...NEUTRALS[scheme],
    primary: accent,
    tint: accent,
    onPrimary: textOn(accent),
    tabIconSelected: accent,
  };
}

import { firstScreenPath } from '@/components/navigation/signInPath';
import { DEFAULT_THEME_VARIANT, resolveVariant, type ColorScheme } from '@/constants/themePalettes';
import { isSupportedLanguage, type LanguageCode } from '@/i18n/languages';
import { PREPAINT_SCREENS, type PrepaintScreen } from '@/lib/prepaint/shared';
import { getDeviceLanguage } from '@/utils/deviceLanguage';

// The stored preferences the application reads at start, by the keys its stores write them under
// (a test holds them to the stores' own). Kept here so the page shell's script stays small.
export const STORED_PROFILE_KEY = 'dojova-profile-storage';
export const STORED_ONBOARDING_KEY = 'kora-onboarding-storage';
export const STORED_LANGUAGE_KEY = 'kora-language-storage';
export const STORED_THEME_MODE_KEY = '@app_theme_mode';
export const STORED_THEME_VARIANT_KEY = '@app_theme_variant';

export interface PrepaintEnvironment {
  pathname: string;
  search: string;
  read(key: string): string | null;
  locales: readonly string[];
  prefersDark: boolean;
}

export interface PrepaintChoice {
  screen: PrepaintScreen;
  /** The address the application draws the screen at (a visitor at `/` is sent to it). */
  path: string;
  language: LanguageCode;
  scheme: ColorScheme;
}

function storedState(text: string | null): Record<string, unknown> | null {
  if (!text) return null;
  try {
    const parsed = JSON.parse(text) as { state?: unknown };
    return parsed.state && typeof parsed.state === 'object'
      ? (parsed.state as Record<string, unknown>)
      : null;
  } catch {
    return null;
  }
}

/**
 * The early screen the page shell may draw, in the language and colours the application will
 * use, or null when the application would draw something else first: a screen with no early
 * version, a signed-in user, the onboarding asked for at a later step, or a colour variant other
 * than the one the early screens are drawn in. A visitor asking for a screen of the application
 * gets the sign-in screen the application sends him to.
 */
export function choosePrepaint(env: PrepaintEnvironment): PrepaintChoice | null {
  if (storedState(env.read(STORED_PROFILE_KEY))?.user) return null;
  const everSignedIn = storedState(env.read(STORED_ONBOARDING_KEY))?.hasEverLoggedIn === true;
  const path = firstScreenPath(env.pathname.replace(/\/+$/, '') || '/', false, everSignedIn);
  const screen = (PREPAINT_SCREENS as Record<string, PrepaintScreen | undefined>)[path];
  if (!screen) return null;
  if (screen === 'onboarding' && new URLSearchParams(env.search).has('step')) return null;
  if (resolveVariant(env.read(STORED_THEME_VARIANT_KEY)) !== DEFAULT_THEME_VARIANT) return null;
  const mode = env.read(STORED_THEME_MODE_KEY);
  const scheme: ColorScheme = mode === 'light' || mode === 'dark' ? mode : env.prefersDark ? 'dark' : 'light';
  const preference = storedState(env.read(STORED_LANGUAGE_KEY))?.preference;
  const language = isSupportedLanguage(preference) ? preference : getDeviceLanguage(env.locales);
  return { screen, path, language, scheme };
}

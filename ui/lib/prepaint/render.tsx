import { MantineProvider } from '@mantine/core';
import type { ReactNode } from 'react';
import { renderToStaticMarkup } from 'react-dom/server';
import { I18nextProvider } from 'react-i18next';
import { AuthSplitFrame } from '@/components/auth/AuthSplitFrame';
import { LoginForm } from '@/components/auth/LoginForm';
import { OnboardingChoice, OnboardingFrame } from '@/components/auth/OnboardingChoice';
import { DEFAULT_THEME_VARIANT, type ColorScheme } from '@/constants/themePalettes';
import { applyCatalogLanguage, i18n } from '@/i18n/i18n';
import { SUPPORTED_LANGUAGES, type LanguageCode } from '@/i18n/languages';
import type { PrepaintData } from '@/lib/prepaint/markup';
import { PREPAINT_SLOT, type PrepaintScreen } from '@/lib/prepaint/shared';
import { buildTheme, paletteVariables } from '@/lib/theme';

// Run at build time (in Node, through Vite's module loader): draws the early screens with the
// application's own components, so the page shell paints exactly what the application will.

const SCHEMES: ColorScheme[] = ['light', 'dark'];

function inTheme(scheme: ColorScheme, children: ReactNode) {
  return (
    <MantineProvider
      theme={buildTheme(DEFAULT_THEME_VARIANT, scheme)}
      forceColorScheme={scheme}
      cssVariablesResolver={paletteVariables(DEFAULT_THEME_VARIANT)}
    >
      {children}
    </MantineProvider>
  );
}

const nothing = () => undefined;

const SCREENS: Record<PrepaintScreen, () => ReactNode> = {
  login: () => (
    <AuthSplitFrame formWidth={480}>
      <LoginForm
        email=""
        password=""
        errors={{}}
        failure={null}
        passwordVisible={false}
        loading={false}
        renderLink={(to, props) => <a {...props} href={to} />}
        onEmailChange={nothing}
        onPasswordChange={nothing}
        onPasswordVisibilityChange={nothing}
        onSubmit={nothing}
      />
    </AuthSplitFrame>
  ),
  onboarding: () => (
    <OnboardingFrame progress={null} step={0}>
      <OnboardingChoice onChoose={nothing} renderLoginLink={(props) => <a {...props} href="/login" />} />
    </OnboardingFrame>
  ),
};

/**
 * The theme's CSS variables, as the theme would write them, made to take precedence over the
 * style sheet's defaults from wherever the early style element sits in the page.
 */
function themeVariables(styles: string): string {
  const sheets = [...styles.matchAll(/<style[^>]*>([\s\S]*?)<\/style>/g)];
  if (sheets.map((sheet) => sheet[0]).join('') !== styles || /[<&]/.test(sheets.map((s) => s[1]).join('')))
    throw new Error('the theme drew something other than plain style elements');
  return sheets.map((sheet) => sheet[1]!.replace(/:root/g, 'html:root')).join('\n');
}

/** The theme's style elements alone, and a screen's markup without them. */
function draw(scheme: ColorScheme, screen?: () => ReactNode): { styles: string; markup: string } {
  const styles = renderToStaticMarkup(inTheme(scheme, null));
  if (!screen) return { styles, markup: '' };
  const whole = renderToStaticMarkup(
    <I18nextProvider i18n={i18n}>{inTheme(scheme, screen())}</I18nextProvider>,
  );
  if (!whole.startsWith(styles)) throw new Error('the theme drew something other than its styles');
  return { styles, markup: whole.slice(styles.length) };
}

/**
 * One markup for every language: the tags and texts that differ between languages become slots
 * (`PREPAINT_SLOT` and their number), filled from each language's list.
 */
export function splitByLanguage(
  markups: Record<LanguageCode, string>,
): PrepaintData['screens'][PrepaintScreen] {
  const languages = Object.keys(markups) as LanguageCode[];
  const parts = languages.map((language) => markups[language].split(/(<[^>]*>)/));
  const [first] = parts;
  if (!first || parts.some((list) => list.length !== first.length))
    throw new Error('an early screen is drawn with a different structure in some language');
  const template: string[] = [];
  const texts = Object.fromEntries(languages.map((language) => [language, [] as string[]]));
  first.forEach((part, index) => {
    if (parts.every((list) => list[index] === part)) {
      template.push(part);
      return;
    }
    template.push(`${PREPAINT_SLOT}${texts[languages[0]!]!.length}${PREPAINT_SLOT}`);
    languages.forEach((language, which) => texts[language]!.push(parts[which]![index]!));
  });
  return { template: template.join(''), texts: texts as Record<LanguageCode, string[]> };
}

/** The early screens and the theme; the build adds which font files each screen needs. */
export async function renderPrepaint(): Promise<Omit<PrepaintData, 'fonts'>> {
  const markups = Object.fromEntries(
    Object.keys(SCREENS).map((name) => [name, {} as Record<LanguageCode, string>]),
  ) as Record<PrepaintScreen, Record<LanguageCode, string>>;
  for (const language of SUPPORTED_LANGUAGES) {
    await applyCatalogLanguage(language);
    for (const [name, screen] of Object.entries(SCREENS) as [PrepaintScreen, () => ReactNode][]) {
      const [light, dark] = SCHEMES.map((scheme) => draw(scheme, screen).markup);
      // One markup serves both schemes: the colours live in the theme's variables.
      if (light !== dark) throw new Error(`the ${name} screen draws differently in the dark scheme`);
      markups[name][language] = light!;
    }
  }
  return {
    styles: { light: themeVariables(draw('light').styles), dark: themeVariables(draw('dark').styles) },
    screens: Object.fromEntries(
      Object.entries(markups).map(([name, byLanguage]) => [name, splitByLanguage(byLanguage)]),
    ) as PrepaintData['screens'],
  };
}

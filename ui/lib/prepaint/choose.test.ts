import { describe, expect, it } from 'vitest';
import {
  STORED_LANGUAGE_KEY,
  STORED_ONBOARDING_KEY,
  STORED_PROFILE_KEY,
  STORED_THEME_MODE_KEY,
  STORED_THEME_VARIANT_KEY,
  choosePrepaint,
  type PrepaintEnvironment,
} from '@/lib/prepaint/choose';
import { LANGUAGE_STORAGE_KEY, resolveLanguagePreference } from '@/stores/languageStore';
import { ONBOARDING_STORAGE_KEY } from '@/stores/onboardingStore';
import { PROFILE_STORAGE_KEY } from '@/stores/profileStore';
import { THEME_MODE_KEY, THEME_VARIANT_KEY } from '@/stores/themeStore';

const stored = (state: unknown) => JSON.stringify({ state, version: 0 });

function environment(
  overrides: Partial<PrepaintEnvironment> & { stored?: Record<string, string> } = {},
): PrepaintEnvironment {
  const { stored: items = {}, ...rest } = overrides;
  return {
    pathname: '/login',
    search: '',
    read: (key: string) => items[key] ?? null,
    locales: ['en-US'],
    prefersDark: false,
    ...rest,
  };
}

describe('the early screen the page shell draws', () => {
  it('reads the keys the stores write', () => {
    expect([
      STORED_PROFILE_KEY,
      STORED_ONBOARDING_KEY,
      STORED_LANGUAGE_KEY,
      STORED_THEME_MODE_KEY,
      STORED_THEME_VARIANT_KEY,
    ]).toEqual([
      PROFILE_STORAGE_KEY,
      ONBOARDING_STORAGE_KEY,
      LANGUAGE_STORAGE_KEY,
      THEME_MODE_KEY,
      THEME_VARIANT_KEY,
    ]);
  });

  const signedInBefore = { [STORED_ONBOARDING_KEY]: stored({ hasEverLoggedIn: true }) };
  it.each([
    { pathname: '/login', search: '', items: {}, screen: 'login', path: '/login' },
    { pathname: '/login/', search: '', items: {}, screen: 'login', path: '/login' },
    { pathname: '/', search: '', items: {}, screen: 'onboarding', path: '/onboarding-signup' },
    { pathname: '/', search: '', items: signedInBefore, screen: 'login', path: '/login' },
    { pathname: '/profile', search: '', items: signedInBefore, screen: 'login', path: '/login' },
    {
      pathname: '/onboarding-signup',
      search: '',
      items: signedInBefore,
      screen: 'onboarding',
      path: '/onboarding-signup',
    },
    { pathname: '/onboarding-signup', search: '?step=owner', items: {}, screen: null, path: null },
    { pathname: '/signup', search: '', items: {}, screen: null, path: null },
    { pathname: '/forgot-password', search: '', items: signedInBefore, screen: null, path: null },
  ])('at $pathname$search: $screen drawn for $path', ({ pathname, search, items, screen, path }) => {
    const choice = choosePrepaint(environment({ pathname, search, stored: items }));
    expect([choice?.screen ?? null, choice?.path ?? null]).toEqual([screen, path]);
  });

  it.each([
    ['someone signed in (he is sent on)', { [STORED_PROFILE_KEY]: stored({ user: { id: 4 } }) }, false],
    ['an unreadable onboarding state (a first start)', { [STORED_ONBOARDING_KEY]: '[' }, true],
    ['a visitor signed out', { [STORED_PROFILE_KEY]: stored({ user: null }) }, true],
    ['an unreadable profile', { [STORED_PROFILE_KEY]: '{not json' }, true],
    ['a colour variant of his own', { [STORED_THEME_VARIANT_KEY]: 'purple' }, false],
    ['the default variant chosen', { [STORED_THEME_VARIANT_KEY]: 'deepBlue' }, true],
    ['a variant no longer offered (the default applies)', { [STORED_THEME_VARIANT_KEY]: 'gone' }, true],
  ])('for %s: drawn %s', (_, items, drawn) => {
    expect(choosePrepaint(environment({ stored: items })) !== null).toBe(drawn);
  });

  it.each([
    [null, false, 'light'],
    [null, true, 'dark'],
    ['system', true, 'dark'],
    ['light', true, 'light'],
    ['dark', false, 'dark'],
    ['sepia', false, 'light'],
  ])('colour mode stored %s, system dark %s: %s', (mode, prefersDark, scheme) => {
    const items: Record<string, string> = mode ? { [STORED_THEME_MODE_KEY]: mode } : {};
    expect(choosePrepaint(environment({ stored: items, prefersDark }))?.scheme).toBe(scheme);
  });

  it.each([
    [undefined, ['en-US']],
    ['system', ['de-AT', 'en']],
    ['fr', ['en-US']],
    ['pt-BR', ['pt-PT']],
    ['xx', ['ja-JP']],
    [undefined, ['pt-AO']],
    [undefined, ['zh-CN']],
  ])('speaks the language the application will: preference %s, system %j', (preference, locales) => {
    const items: Record<string, string> =
      preference === undefined ? {} : { [STORED_LANGUAGE_KEY]: stored({ preference }) };
    const languages = Object.defineProperty({}, 'languages', { value: locales });
    const expected = withSystemLocales(languages, () => resolveLanguagePreference(preference ?? 'system'));
    expect(choosePrepaint(environment({ stored: items, locales }))?.language).toBe(expected);
  });
});

/** Runs `read` with the navigator reporting the given locales (the store reads them itself). */
function withSystemLocales<T>(languages: { languages?: readonly string[] }, read: () => T): T {
  const original = Object.getOwnPropertyDescriptor(Navigator.prototype, 'languages');
  Object.defineProperty(Navigator.prototype, 'languages', {
    configurable: true,
    get: () => languages.languages,
  });
  try {
    return read();
  } finally {
    if (original) Object.defineProperty(Navigator.prototype, 'languages', original);
  }
}

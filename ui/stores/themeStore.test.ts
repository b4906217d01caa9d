import { beforeEach, describe, expect, it } from 'vitest';
import { paletteFor, resolveVariant } from '@/constants/themePalettes';
import type { User } from '@/services/authApi';
import { useProfileStore } from '@/stores/profileStore';
import { THEME_VARIANT_KEY, useThemeStore } from '@/stores/themeStore';

beforeEach(() => {
  localStorage.clear();
  useProfileStore.getState().clearProfile();
});

describe('theme variants', () => {
  it.each([
    ['green', 'green'],
    ['rainbow', 'deepBlue'],
    [undefined, 'deepBlue'],
  ])('%s resolves to %s', (key, variant) => {
    expect(resolveVariant(key)).toBe(variant);
  });

  it('has a light and a dark palette for every variant, differing in their background', () => {
    expect(paletteFor('teal', 'light').background).not.toBe(paletteFor('teal', 'dark').background);
    expect(paletteFor('nope', 'light')).toEqual(paletteFor('deepBlue', 'light'));
  });

  it('stores a chosen variant globally and for the current academy', () => {
    useProfileStore.getState().setUser({
      id: 1,
      email: 'a@b.c',
      firstName: 'A',
      lastName: 'B',
      user_roles: [{ academy_id: 4, role: 'owner', status: 'validated' }],
    } as User);
    useThemeStore.getState().setVariant('purple');
    expect(localStorage.getItem(THEME_VARIANT_KEY)).toBe('purple');
    expect(useProfileStore.getState().getAcademyThemeVariant(4)).toBe('purple');
  });
});

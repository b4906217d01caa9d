import { describe, expect, it } from 'vitest';
import { SUPPORTED_LANGUAGES } from '@/i18n/languages';
import { renderPrepaint, splitByLanguage } from '@/lib/prepaint/render';
import { fillSlots } from '@/lib/prepaint/markup';
import { ACTION_ATTRIBUTE } from '@/lib/prepaint/shared';

describe('one markup for every language', () => {
  it('fills each language back into exactly its own markup', () => {
    const markups = {
      fr: '<form><h2>Bon retour</h2><input placeholder="vous@exemple.com"><p>Version 1</p></form>',
      en: '<form><h2>Welcome back</h2><input placeholder="you@example.com"><p>Version 1</p></form>',
      de: '<form><h2>Willkommen &amp; zurück</h2><input placeholder="du@beispiel.de"><p>Version 1</p></form>',
    } as Parameters<typeof splitByLanguage>[0];
    const split = splitByLanguage(markups);
    expect(split.template).not.toContain('Welcome');
    expect(split.template).toContain('<p>Version 1</p>');
    for (const [language, markup] of Object.entries(markups))
      expect(fillSlots(split, language as keyof typeof markups)).toBe(markup);
    expect(fillSlots(split, 'ja')).toBeNull();
  });

  it('refuses languages drawn with different structures', () => {
    const markups = { fr: '<p>Un</p>', en: '<p>One</p><p>Two</p>' } as Parameters<typeof splitByLanguage>[0];
    expect(() => splitByLanguage(markups)).toThrow(/different structure/);
  });
});

describe('the early screens as built', () => {
  it('draws the sign-in form and the onboarding choice in every language, in the theme of each scheme', async () => {
    const data = await renderPrepaint();
    for (const language of SUPPORTED_LANGUAGES) {
      const markup = fillSlots(data.screens.login, language)!;
      const page = new DOMParser().parseFromString(markup, 'text/html');
      expect(page.querySelector('form input[name=email][type=email]'), language).not.toBeNull();
      expect(page.querySelector('form input[name=password][type=password]'), language).not.toBeNull();
      expect(page.querySelector('form button[type=submit]')?.textContent, language).toBeTruthy();
      const choice = new DOMParser().parseFromString(
        fillSlots(data.screens.onboarding, language)!,
        'text/html',
      );
      const actions = [...choice.querySelectorAll(`[${ACTION_ATTRIBUTE}]`)].map((element) => [
        element.tagName,
        element.getAttribute(ACTION_ATTRIBUTE),
        Boolean(element.textContent?.trim()),
      ]);
      expect(actions, language).toEqual([
        ['BUTTON', 'create', true],
        ['BUTTON', 'join', true],
        ['A', 'login', true],
      ]);
    }
    const titles = new Set(
      SUPPORTED_LANGUAGES.map(
        (language) => fillSlots(data.screens.login, language)!.match(/<h2[^>]*>([^<]*)</)?.[1],
      ),
    );
    expect(titles.size).toBeGreaterThan(1);
    for (const scheme of ['light', 'dark'] as const) {
      expect(data.styles[scheme]).toMatch(/html:root[^{]*\{[^}]*--mantine-color-brand-6:/);
      expect(data.styles[scheme]).not.toMatch(/(^|[^l]):root/);
    }
    expect(data.styles.light).not.toBe(data.styles.dark);
  }, 30_000);
});

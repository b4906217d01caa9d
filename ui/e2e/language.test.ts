import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser } from 'playwright-core';
import { launchBrowser } from './support/browser';
import { startService, type TestService } from './support/service';

const FRENCH_TAGLINE = 'La gestion de votre académie d’arts martiaux';
const ENGLISH_TAGLINE = 'Running your martial arts academy';

describe('the interface language in the browser', () => {
  let service: TestService;
  let browser: Browser;

  beforeAll(async () => {
    service = await startService();
    browser = await launchBrowser();
  });
  afterAll(async () => {
    await browser?.close();
    await service?.stop();
  });

  async function startScreenTagline(locale: string, storedPreference?: string) {
    const context = await browser.newContext({ locale });
    // A stored session whose renewal never answers keeps the start screen up to be read.
    await context.addInitScript(() => {
      localStorage.setItem(
        'dojova-auth-storage',
        JSON.stringify({ state: { expiresAt: new Date(Date.now() + 3_600_000).toISOString() }, version: 0 }),
      );
    });
    await context.route('**/api/auth/refresh**', () => undefined);
    if (storedPreference) {
      await context.addInitScript((preference) => {
        localStorage.setItem('kora-language-storage', JSON.stringify({ state: { preference }, version: 0 }));
      }, storedPreference);
    }
    const page = await context.newPage();
    await page.goto(service.baseUrl + '/');
    await page.getByTestId('start-screen').waitFor();
    const text = await page.getByTestId('start-screen').innerText();
    const documentLanguage = await page.evaluate(() => document.documentElement.lang);
    await context.close();
    return { text, documentLanguage };
  }

  it.each([
    { locale: 'fr-FR', stored: undefined, tagline: FRENCH_TAGLINE, lang: 'fr' },
    { locale: 'zh-CN', stored: undefined, tagline: FRENCH_TAGLINE, lang: 'fr' },
    { locale: 'fr-FR', stored: 'en', tagline: ENGLISH_TAGLINE, lang: 'en' },
    { locale: 'en-US', stored: 'fr', tagline: FRENCH_TAGLINE, lang: 'fr' },
  ])('system $locale, stored preference $stored: "$tagline"', async ({ locale, stored, tagline, lang }) => {
    const { text, documentLanguage } = await startScreenTagline(locale, stored);
    expect(text).toContain(tagline);
    expect(documentLanguage).toBe(lang);
  });
});

import { mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { newEmail } from './support/accounts';
import { serviceApi } from './support/api';
import { launchBrowser } from './support/browser';
import { startService, type TestService } from './support/service';
import { answerAnalyticsPrompt, signInInPage } from './support/session';

const PASSWORD = 'Modal-test1!';
const SHOTS = path.join(tmpdir(), 'dojova-modal-shots');

let service: TestService;
let browser: Browser;
/** A signed-up user without any academy: his home screen offers to join or create one. */
let email: string;

beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  service = await startService();
  email = newEmail('modal');
  const answer = await serviceApi(() => service)('POST', '/api/auth/signup', {
    firstName: 'Modal',
    lastname: 'Caller',
    email,
    password: PASSWORD,
    birthday: '1990-05-01',
    category: 'student',
  });
  if (answer.status >= 300) throw new Error(`sign-up answered ${answer.status}`);
  browser = await launchBrowser();
});

afterAll(async () => {
  await browser?.close();
  await service?.stop();
});

async function signedIn(width: number): Promise<{ context: BrowserContext; page: Page }> {
  const context = await browser.newContext({ locale: 'en-US', viewport: { width, height: 600 } });
  await answerAnalyticsPrompt(context);
  const page = await context.newPage();
  await page.goto(`${service.baseUrl}/design`);
  await signInInPage(page, email, PASSWORD);
  await page.goto(`${service.baseUrl}/`);
  await page.getByTestId('no-academy-view').waitFor();
  return { context, page };
}

/** Tall content above the home screen's buttons, and a mark that only this drawing of it carries. */
async function markHomeScreen(page: Page): Promise<void> {
  await page.evaluate(() => {
    const frame = document.querySelector('[data-testid="frame-content"]')!;
    const filler = document.createElement('div');
    filler.style.height = '1500px';
    frame.prepend(filler);
    (document.querySelector('[data-testid="home-screen"]') as HTMLElement & { mark?: string }).mark = 'first';
  });
}

const frameScroll = (page: Page) =>
  page.getByTestId('frame-content').evaluate((element) => Math.round(element.scrollTop));
const homeMark = (page: Page) =>
  page.evaluate(
    () =>
      (document.querySelector('[data-testid="home-screen"]') as (HTMLElement & { mark?: string }) | null)
        ?.mark,
  );

describe('modal screens', () => {
  it('open over the home screen, which stays drawn and scrolled, and closing returns to it', async () => {
    const { context, page } = await signedIn(1024);
    try {
      await markHomeScreen(page);
      await page.getByRole('button', { name: 'Join an academy' }).click();
      const dialog = page.getByRole('dialog', { name: /academy/i });
      await dialog.waitFor();
      const scrolled = await frameScroll(page);
      expect(scrolled).toBeGreaterThan(500);
      expect(new URL(page.url()).pathname).toBe('/join-academy');
      // The caller is still there under the backdrop: the same drawing, where it was.
      expect(await homeMark(page)).toBe('first');
      expect(await page.getByTestId('no-academy-view').isVisible()).toBe(true);
      expect(await page.getByTestId('sidebar').isVisible()).toBe(true);
      await page.screenshot({ path: path.join(SHOTS, 'join-over-home.png') });

      await page.keyboard.press('Escape');
      await dialog.waitFor({ state: 'detached' });
      expect(new URL(page.url()).pathname).toBe('/');
      expect(await homeMark(page)).toBe('first');
      expect(await frameScroll(page)).toBe(scrolled);

      // Back and Forward close and open it again, over the same screen.
      await page.goForward();
      await dialog.waitFor();
      expect(await homeMark(page)).toBe('first');
      await page.goBack();
      await dialog.waitFor({ state: 'detached' });
      expect(await frameScroll(page)).toBe(scrolled);
    } finally {
      await context.close();
    }
  });

  it('opened by its address alone, shows over the home screen and closes onto it', async () => {
    const { context, page } = await signedIn(1300);
    try {
      await page.goto(`${service.baseUrl}/create-academy`);
      const dialog = page.getByRole('dialog');
      await dialog.waitFor();
      await page.getByTestId('no-academy-view').waitFor();
      expect(new URL(page.url()).pathname).toBe('/create-academy');
      await page.screenshot({ path: path.join(SHOTS, 'create-academy-direct.png') });
      await page.getByRole('button', { name: 'Close' }).first().click();
      await dialog.waitFor({ state: 'detached' });
      expect(new URL(page.url()).pathname).toBe('/');
      await page.getByTestId('no-academy-view').waitFor();
    } finally {
      await context.close();
    }
  });

  it('opened by its address alone before signing in, shows over the sign-in screen', async () => {
    const context = await browser.newContext({ locale: 'en-US', viewport: { width: 1300, height: 700 } });
    await context.addInitScript(() =>
      localStorage.setItem(
        'kora-onboarding-storage',
        JSON.stringify({ state: { hasEverLoggedIn: true }, version: 0 }),
      ),
    );
    try {
      const page = await context.newPage();
      await page.goto(`${service.baseUrl}/privacy-policy`);
      await page.getByRole('dialog').waitFor();
      await page.getByLabel('Email', { exact: false }).first().waitFor({ state: 'attached' });
      expect(new URL(page.url()).pathname).toBe('/privacy-policy');
      await page.getByRole('button', { name: 'Close' }).first().click();
      await page.getByRole('dialog').waitFor({ state: 'detached' });
      expect(new URL(page.url()).pathname).toBe('/login');
    } finally {
      await context.close();
    }
  });

  it('on the sign-up screen, sit over it on a dimmed backdrop in a panel no taller than their content', async () => {
    const context = await browser.newContext({ locale: 'en-US', viewport: { width: 1300, height: 900 } });
    try {
      const page = await context.newPage();
      await page.goto(`${service.baseUrl}/signup`);
      await page.getByRole('button', { name: 'Add a graduation' }).click();
      const dialog = page.getByRole('dialog', { name: 'Add a graduation' });
      await dialog.waitFor();
      await page.screenshot({ path: path.join(SHOTS, 'signup-graduation.png') });

      const look = await dialog.evaluate((panel) => {
        const backdrop = panel.parentElement!.getBoundingClientRect();
        const content = panel.querySelector('form') ?? panel.lastElementChild!;
        return {
          backdropColour: getComputedStyle(panel.parentElement!).backgroundColor,
          backdrop: { width: backdrop.width, height: backdrop.height },
          gapUnderContent: panel.getBoundingClientRect().bottom - content.getBoundingClientRect().bottom,
        };
      });
      // The backdrop covers the whole window, darkened, whatever the sign-up screen's layout is.
      expect(look.backdrop).toEqual({ width: 1300, height: 900 });
      const alpha = Number(/rgba\(0, 0, 0, ([\d.]+)\)/.exec(look.backdropColour)?.[1] ?? 0);
      expect(alpha).toBeGreaterThanOrEqual(0.5);
      // Below the form's buttons only the panel's own padding is left.
      expect(look.gapUnderContent).toBeLessThan(48);
      // The sign-up screen is still drawn under it.
      expect(await page.getByRole('button', { name: 'Add a graduation' }).isVisible()).toBe(true);
    } finally {
      await context.close();
    }
  });
});

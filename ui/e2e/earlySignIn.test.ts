import type { Browser, BrowserContext, Page } from 'playwright-core';
import { writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { PAGE_SHELL_FACES } from '../lib/prepaint/fonts';
import { verifiedStudent } from './support/accounts';
import { launchBrowser } from './support/browser';
import { startService, type TestService } from './support/service';

// The page shell draws the sign-in screen, or the onboarding's first step on a first visit, before
// the application's script has arrived. These journeys hold that script back, act on the early
// screen, then let the application take over.

const password = 'Str0ng!pass';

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

interface HeldVisit {
  context: BrowserContext;
  page: Page;
  /** Lets the application's entry script through. */
  release(): void;
}

/** Opens an address with the application's entry script held back, once the early screen shows. */
async function visitHeld(
  options: Parameters<Browser['newContext']>[0],
  at = '/login',
  shown = '#prepaint form',
): Promise<HeldVisit> {
  const context = await browser.newContext(options);
  let release!: () => void;
  const held = new Promise<void>((resolve) => (release = resolve));
  await context.route(/\/assets\/index-[^/]*\.js$/, async (route) => {
    await held;
    await route.continue();
  });
  const page = await context.newPage();
  await page.goto(service.baseUrl + at, { waitUntil: 'commit' });
  await page.locator(shown).waitFor();
  return { context, page, release };
}

const takenOver = (page: Page) =>
  page.waitForFunction(
    () => !document.getElementById('prepaint') && document.querySelector('form input[name=email]'),
  );

/** Whether two screenshots are the same image; if not, both are kept for a look. */
function sameImage(name: string, early: Buffer, drawn: Buffer): boolean {
  if (early.equals(drawn)) return true;
  const base = path.join(tmpdir(), `early-sign-in-${name.replace(/\W+/g, '-')}`);
  writeFileSync(`${base}-early.png`, early);
  writeFileSync(`${base}-application.png`, drawn);
  console.error(`the two screens differ: ${base}-early.png, ${base}-application.png`);
  return false;
}

const SCREENS = [
  ['a wide window, light, in English', { locale: 'en-US', viewport: { width: 1280, height: 800 } }],
  ['a phone, in French', { locale: 'fr-FR', viewport: { width: 390, height: 844 } }],
  [
    'a wide window, dark, in German',
    { locale: 'de-DE', colorScheme: 'dark' as const, viewport: { width: 1280, height: 800 } },
  ],
] as const;

/** Screenshots the early screen, lets the application in, and screenshots its screen. */
async function bothScreens(visit: HeldVisit, takenOver: (page: Page) => Promise<unknown>) {
  const { page, release } = visit;
  await page.evaluate(() => document.fonts.ready);
  const early = await page.screenshot({ animations: 'disabled' });
  release();
  await takenOver(page);
  await page.evaluate(() => document.fonts.ready);
  return { early, drawn: await page.screenshot({ animations: 'disabled' }) };
}

describe('the sign-in screen drawn before the application', () => {
  it.each(SCREENS)('on %s, is the application’s screen to the pixel', async (name, options) => {
    const visit = await visitHeld(options);
    const { early, drawn } = await bothScreens(visit, takenOver);
    expect(sameImage(name, early, drawn)).toBe(true);
    await visit.context.close();
  });

  it.each([
    ['the password', 'password', ['password', 'abcd', 1, 3]],
    ['the e-mail address (a field with no selection)', 'email', ['email', 'early@example.test', null, null]],
  ])(
    'keeps what was typed, with the focus in %s, for the application to go on with',
    async (_, last, focused) => {
      const { context, page, release } = await visitHeld({ locale: 'en-US' });
      const errors: string[] = [];
      page.on('pageerror', (error) => errors.push(error.message));
      await page.locator('input[name=password]').pressSequentially('abcd');
      await page
        .locator('input[name=password]')
        .evaluate((input: HTMLInputElement) => input.setSelectionRange(1, 3));
      await page.getByLabel('Email').fill('early@example.test');
      if (last === 'password') await page.locator('input[name=password]').focus();
      release();
      await takenOver(page);
      await expect(page.getByLabel('Email').inputValue()).resolves.toBe('early@example.test');
      await expect(page.locator('input[name=password]').inputValue()).resolves.toBe('abcd');
      const now = await page.evaluate(() => {
        const input = document.activeElement as HTMLInputElement;
        return [input.name, input.value, input.selectionStart, input.selectionEnd];
      });
      expect(now).toEqual(focused);
      // Nothing was submitted: the form waits, with no error shown.
      await page.waitForTimeout(300);
      expect(page.url()).toBe(service.baseUrl + '/login');
      await expect(page.getByRole('alert').count()).resolves.toBe(0);
      await expect(page.getByTestId('error-screen').count()).resolves.toBe(0);
      expect(errors).toEqual([]);
      await context.close();
    },
  );

  it('signs in with a submission made before the application had loaded', async () => {
    const { email } = await verifiedStudent(service, 'early', password);

    const { context, page, release } = await visitHeld({
      locale: 'en-US',
      viewport: { width: 1280, height: 800 },
    });
    await page.getByLabel('Email').fill(email);
    await page.locator('input[name=password]').fill(password);
    await page.locator('input[name=password]').press('Enter');
    // The shell's form neither reloads the page nor sends the password anywhere by itself.
    await page.locator('#prepaint form[data-submitted]').waitFor();
    expect(page.url()).toBe(service.baseUrl + '/login');
    release();
    await page.getByTestId('home-screen').waitFor({ timeout: 20_000 });
    await context.close();
  });
});

describe('the onboarding’s first step drawn before the application, on a first visit', () => {
  const choiceShown = '#prepaint [data-prepaint-action=create]';
  const choiceTakenOver = (page: Page) =>
    page.waitForFunction(
      () =>
        !document.getElementById('prepaint') && document.querySelector('#root [data-prepaint-action=create]'),
    );

  it.each(SCREENS)('on %s, is the application’s screen to the pixel', async (name, options) => {
    const visit = await visitHeld(options, '/', choiceShown);
    const { early, drawn } = await bothScreens(visit, choiceTakenOver);
    expect(sameImage(`onboarding ${name}`, early, drawn)).toBe(true);
    expect(new URL(visit.page.url()).pathname).toBe('/onboarding-signup');
    await visit.context.close();
  });

  it('keeps the focus on the choice that had it', async () => {
    const { context, page, release } = await visitHeld({ locale: 'en-US' }, '/', choiceShown);
    await page.getByRole('button', { name: /Join an academy/ }).focus();
    release();
    await choiceTakenOver(page);
    await expect(
      page.evaluate(() => document.activeElement?.getAttribute('data-prepaint-action')),
    ).resolves.toBe('join');
    expect(new URL(page.url()).pathname).toBe('/onboarding-signup');
    await context.close();
  });

  it.each([
    ['Create an academy', 'button', (page: Page) => page.getByText('Welcome to Dojova').waitFor()],
    ['Join an academy', 'button', (page: Page) => page.waitForURL((url) => url.pathname === '/signup')],
    ['Log in', 'link', (page: Page) => page.waitForURL((url) => url.pathname === '/login')],
  ] as const)('carries out “%s” clicked before the application had loaded', async (name, role, reached) => {
    const { context, page, release } = await visitHeld({ locale: 'en-US' }, '/', choiceShown);
    const errors: string[] = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.getByRole(role, { name: new RegExp(name) }).click();
    await page.locator('#prepaint[data-chosen]').waitFor();
    // Held, not followed: the page did not leave for another document.
    expect(new URL(page.url()).pathname).toBe('/');
    release();
    await reached(page);
    await expect(page.locator('#prepaint').count()).resolves.toBe(0);
    expect(errors).toEqual([]);
    await context.close();
  });
});

describe('the fonts an early screen waits for', () => {
  /** The faces fetched so far, by name without the build's hash. */
  const facesFetched = (page: Page) =>
    page.evaluate(() =>
      performance
        .getEntriesByType('resource')
        .map((entry) => new URL(entry.name).pathname)
        .filter((name) => name.endsWith('.woff2'))
        .map((name) =>
          name
            .split('/')
            .pop()!
            .replace(/-[\w-]{8}\.woff2$/, ''),
        )
        .sort(),
    );

  it.each([
    ['the sign-in screen', '/login', '#prepaint form', []],
    ['the onboarding', '/', '#prepaint [data-prepaint-action=create]', ['material-icons-latin-400-normal']],
  ])('are those %s draws with, and no other', async (_, at, shown, marked) => {
    const { context, page } = await visitHeld({ locale: 'en-US' }, at, shown);
    await page.evaluate(() => document.fonts.ready);
    expect(await facesFetched(page)).toEqual([...PAGE_SHELL_FACES, ...marked].sort());
    if (marked.length)
      await expect(page.evaluate(() => document.fonts.check('32px "Material Icons"'))).resolves.toBe(true);
    await context.close();
  });
});

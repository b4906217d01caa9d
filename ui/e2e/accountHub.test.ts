import { mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { newEmail } from './support/accounts';
import { launchBrowser } from './support/browser';
import { startService, type TestService } from './support/service';
import { answerAnalyticsPrompt } from './support/session';

const PASSWORD = 'Str0ng!pass';
const SHOTS = path.join(tmpdir(), 'dojova-account-hub-shots');

let service: TestService;
let browser: Browser;

beforeAll(async () => {
  service = await startService();
  browser = await launchBrowser();
  mkdirSync(SHOTS, { recursive: true });
});
afterAll(async () => {
  await browser?.close();
  await service?.stop();
});

/** A new account, its address not verified yet, with a belt, a weight class and a phone. */
async function signUp(tag: string) {
  const email = newEmail(tag);
  const res = await fetch(service.baseUrl + '/api/auth/signup', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({
      firstName: 'Rafael',
      lastname: 'Costa',
      email,
      password: PASSWORD,
      birthday: '1992-03-14T00:00:00Z',
      beltColor: 'Purple',
      gender: 'male',
      weightCategory: 'meio_pesado',
      phoneNumber: '+33 6 11 22 33 44',
      category: 'student',
    }),
  });
  expect(res.status).toBe(201);
  return email;
}

interface Options {
  width: number;
  height: number;
  /** Memberships and academies laid over the service's answers, which know no academies yet. */
  academy?: Record<string, unknown>;
}

async function signedIn(email: string, { width, height, academy }: Options) {
  const context = await browser.newContext({ locale: 'en-US', viewport: { width, height } });
  await answerAnalyticsPrompt(context);
  if (academy) {
    // The signed-in user's record only: the hub also reads his figures below /api/users/me/.
    await context.route(
      ({ pathname }) => pathname === '/api/users/me',
      async (route) => {
        const answer = await route.fetch();
        const body = await answer.json();
        body.data.user_roles = [{ academy_id: academy.id, role: 'owner', status: 'validated' }];
        await route.fulfill({ response: answer, json: body });
      },
    );
    // The academy's record only: the home screen also reads its timetable below that address.
    await context.route(
      ({ pathname }) => pathname === `/api/academies/${String(academy.id)}`,
      (route) => route.fulfill({ json: { data: academy } }),
    );
  }
  const page = await context.newPage();
  await page.goto(service.baseUrl + '/login');
  await page.getByLabel('Email').fill(email);
  await page.locator('input[name=password]').fill(PASSWORD);
  await page.getByRole('button', { name: 'Log in' }).click();
  await page.getByTestId('home-screen').waitFor({ timeout: 20_000 });
  return { context, page };
}

async function openProfileTab(page: Page) {
  const item = page.getByTestId('sidebar-item-profil');
  if (await item.count()) await item.click();
  else await page.getByTestId('tab-bar').getByRole('button', { name: 'Profile' }).click();
  await page.getByTestId('profile-screen').waitFor();
}

/** The hub scrolls inside the frame: one picture per window height, top to bottom. */
async function screenshots(page: Page, name: string) {
  const content = page.getByTestId('frame-content');
  await content.evaluate((element) => (element.scrollTop = 0));
  for (let index = 0; index < 8; index++) {
    await page.screenshot({ path: path.join(SHOTS, `${name}-${index}.png`) });
    const moved = await content.evaluate((element) => {
      const before = element.scrollTop;
      element.scrollTop += element.clientHeight - 40;
      return element.scrollTop !== before;
    });
    if (!moved) break;
  }
}

describe('the account hub', () => {
  let context: BrowserContext | undefined;
  afterAll(async () => context?.close());

  it('shows the account, reminds a pending address, resends once with a countdown, and signs out for good', async () => {
    const email = await signUp('hub');
    const session = await signedIn(email, { width: 1024, height: 768 });
    context = session.context;
    const { page } = session;
    await openProfileTab(page);

    await page.getByRole('heading', { name: 'My Account' }).waitFor();
    await expect(page.getByTestId('account-full-name').innerText()).resolves.toBe('Rafael Costa');
    await expect(page.getByTestId('account-email').innerText()).resolves.toBe(email);
    await page.getByText('14 March 1992').waitFor();
    await page.getByText('Meio Pesado').waitFor();
    await page
      .getByTestId('progression')
      .getByText(/^Master \d$/)
      .waitFor();
    await page.getByText('Purple').first().waitFor();

    const banner = page.getByTestId('email-verification-banner');
    await banner.getByText('Your email is not verified').waitFor();
    await banner.getByText(`Check your inbox (${email})`).waitFor();
    const resend = banner.getByRole('button', { name: 'Resend' });
    await resend.click();
    await page.getByText('Un nouvel email de vérification a été envoyé.', { exact: false }).waitFor();
    await page.getByRole('button', { name: 'OK' }).click();
    await expect(banner.getByTestId('email-verification-countdown').innerText()).resolves.toMatch(
      /^Next send in 1[45]:\d\d$/,
    );
    await expect(resend.isDisabled()).resolves.toBe(true);
    await page.getByRole('dialog').waitFor({ state: 'detached' });
    await screenshots(page, 'hub-1024');

    // The counters survive a reload: the countdown goes on instead of offering a new send.
    await page.reload();
    await page.getByTestId('profile-screen').waitFor();
    await banner.getByTestId('email-verification-countdown').waitFor();
    await expect(banner.getByRole('button', { name: 'Resend' }).isDisabled()).resolves.toBe(true);

    // The theme cycles system → light → dark → system, and the choice outlives a reload.
    const themeButton = page.getByTestId('theme-mode-button');
    await themeButton.click();
    await themeButton.getByText('Light', { exact: true }).waitFor();
    await themeButton.click();
    await themeButton.getByText('Dark', { exact: true }).waitFor();
    await page.reload();
    await page.getByTestId('theme-mode-button').getByText('Dark', { exact: true }).waitFor();
    await expect(page.evaluate(() => document.documentElement.dataset.mantineColorScheme)).resolves.toBe(
      'dark',
    );
    await page.getByTestId('theme-mode-button').click();
    await themeButton.getByText('System', { exact: true }).waitFor();

    await page.getByTestId('logout-button').click();
    const dialog = page.getByRole('dialog');
    await dialog.getByText('Are you sure you want to log out?').waitFor();
    await dialog.getByRole('button', { name: 'Cancel' }).click();
    await page.getByTestId('profile-screen').waitFor();

    await page.getByTestId('logout-button').click();
    await page.getByRole('dialog').getByRole('button', { name: 'Log out' }).click();
    await page.waitForURL(/\/login$/);
    await page.getByRole('button', { name: 'Log in' }).waitFor();
    const onboarding = await page.evaluate(() => localStorage.getItem('kora-onboarding-storage'));
    expect(JSON.parse(onboarding ?? '{}')).toMatchObject({ state: { hasEverLoggedIn: true } });

    await page.reload();
    await page.getByRole('button', { name: 'Log in' }).waitFor();
    await page.goto(service.baseUrl + '/profil');
    await page.waitForURL(/\/login$/);
    await expect(page.getByTestId('profile-screen').count()).resolves.toBe(0);
  });

  it('shows an owner his academy with its invitation code, and fits a phone-wide window', async () => {
    const email = await signUp('owner');
    const academy = {
      id: 41,
      name: 'Gracie Barra Lyon',
      owner_id: 0,
      is_draft: false,
      join_code: 'GBL-2041',
      phone: '+33 4 72 00 00 00',
      email: 'contact@gbl.example',
      address: '12 rue de la République, 69002 Lyon',
    };
    const session = await signedIn(email, { width: 375, height: 667, academy });
    await openProfileTab(session.page);
    const section = session.page.getByTestId('my-academy');
    await section.getByText('Gracie Barra Lyon').waitFor();
    await section.getByText('Owner').waitFor();
    await section.getByText('GBL-2041').waitFor();
    await section.getByText('12 rue de la République, 69002 Lyon').waitFor();
    await section.getByText('Manage my academy').waitFor();
    await session.page.getByTestId('email-verification-banner').waitFor();
    await screenshots(session.page, 'hub-375');
    const width = await session.page.evaluate(() => document.documentElement.scrollWidth);
    expect(width).toBeLessThanOrEqual(375);

    // Without a share sheet the invitation goes to the clipboard, with its code.
    await session.context.grantPermissions(['clipboard-read', 'clipboard-write'], {
      origin: service.baseUrl,
    });
    await section.getByTestId('invite-code').click();
    await session.page.getByText('Invitation copied to the clipboard').waitFor();
    await expect(session.page.evaluate(() => navigator.clipboard.readText())).resolves.toContain('GBL-2041');

    // The language sheet applies a choice at once.
    await session.page.getByTestId('language-row').click();
    await session.page.getByRole('radio', { name: 'Français' }).click();
    await session.page.getByRole('heading', { name: 'Mon compte' }).waitFor();
    await section.getByText('Propriétaire').waitFor();
    // The next screen opens at its top, wherever the hub was scrolled to.
    const frame = session.page.getByTestId('frame-content');
    await section.getByText('Gérer mon académie').scrollIntoViewIfNeeded();
    expect(await frame.evaluate((element) => element.scrollTop)).toBeGreaterThan(0);
    await section.getByText('Gérer mon académie').click();
    await session.page.waitForURL(/\/owner\/academy-edit$/);
    await expect.poll(() => frame.evaluate((element) => element.scrollTop)).toBe(0);
    await session.context.close();
  });
});

import { mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { newEmail } from './support/accounts';
import { approvedAcademy, createAdministrator } from './support/academy';
import { serviceApi } from './support/api';
import { launchBrowser } from './support/browser';
import { startService, type TestService } from './support/service';
import { answerAnalyticsPrompt } from './support/session';

const PASSWORD = 'Member-test1!';
const SHOTS = path.join(tmpdir(), 'dojova-membership-shots');
const PENDING_DEEPLINK_KEY = '@kora_mobile:pending_deeplink';
const ACADEMY_NAME = 'Harbour Jiu-Jitsu';

let service: TestService;
let browser: Browser;

const api = serviceApi(() => service);

/** A new account made on the service, its address not verified yet. */
async function signUp(tag: string) {
  const email = newEmail(tag);
  const created = await api('POST', '/api/auth/signup', {
    firstName: 'Inês',
    lastname: 'Moreau',
    email,
    password: PASSWORD,
    birthday: '1994-02-11T00:00:00Z',
    beltColor: 'Blue',
    gender: 'female',
    weightCategory: 'leve',
    phoneNumber: '+33 6 10 20 30 40',
    category: 'student',
  });
  expect(created.status).toBe(201);
  return { email, id: created.body!.data.id as number };
}

async function accessToken(email: string): Promise<string> {
  const answer = await api('POST', '/api/auth/login', { login: email, password: PASSWORD });
  expect(answer.status).toBe(200);
  return answer.body!.data.access_token as string;
}

interface OpenAcademy {
  id: number;
  code: string;
  ownerToken: string;
}

/**
 * An academy as it comes to exist: its owner files a creation request, a platform
 * administrator approves it, and the owner reads the code he hands out.
 */
async function harbourAcademy(): Promise<OpenAcademy> {
  const owner = await signUp('owner');
  const ownerToken = await accessToken(owner.email);
  const adminEmail = newEmail('admin');
  createAdministrator(service, adminEmail, PASSWORD);
  const { id, code } = await approvedAcademy(service, ownerToken, await accessToken(adminEmail), {
    name: ACADEMY_NAME,
    website: 'https://harbour-jj.example',
    addresses: [
      {
        name: 'Main mat',
        place_id: 'MANUAL_1',
        formatted_address: '4 Quai de la Douane, 29200 Brest',
        is_primary: true,
      },
    ],
  });
  expect(code).toMatch(/^[A-Z0-9]{4,}$/);
  return { id, code, ownerToken };
}

async function visitor(width: number, height: number): Promise<{ context: BrowserContext; page: Page }> {
  const context = await browser.newContext({ locale: 'en-US', viewport: { width, height } });
  await answerAnalyticsPrompt(context);
  return { context, page: await context.newPage() };
}

async function fillLogin(page: Page, email: string) {
  await page.getByLabel('Email').fill(email);
  await page.locator('input[name=password]').fill(PASSWORD);
  await page.getByRole('button', { name: 'Log in' }).click();
}

const codeField = (page: Page) => page.getByLabel('Academy code *');
const homeView = (page: Page) => page.getByTestId('home-screen').getAttribute('data-view');

let academy: OpenAcademy;

beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  service = await startService();
  browser = await launchBrowser();
  academy = await harbourAcademy();
});

afterAll(async () => {
  await browser?.close();
  await service?.stop();
});

describe('joining an academy with an invitation link', () => {
  it('sends a visitor to sign up, brings him back after signing in, and waits for the owner', async () => {
    const student = await signUp('student');
    const { context, page } = await visitor(1024, 768);
    try {
      const link = `/join-academy?code=${academy.code}`;
      await page.goto(service.baseUrl + link);
      await page.waitForURL((url) => url.pathname === '/signup');
      expect(await page.evaluate((key) => localStorage.getItem(key), PENDING_DEEPLINK_KEY)).toBe(link);

      // He already has an account: from the sign-up screen to the sign-in screen.
      await page.getByRole('link', { name: 'Log in' }).click();
      await page.waitForURL((url) => url.pathname === '/login');
      await fillLogin(page, student.email);

      await page.waitForURL((url) => url.pathname === '/join-academy');
      expect(new URL(page.url()).searchParams.get('code')).toBe(academy.code);
      expect(await page.evaluate((key) => localStorage.getItem(key), PENDING_DEEPLINK_KEY)).toBeNull();
      await expect.poll(() => codeField(page).inputValue()).toBe(academy.code);
      await page.getByText('Join an academy').first().waitFor();
      await page.screenshot({ path: path.join(SHOTS, 'join-1024.png') });

      await page.getByRole('button', { name: 'Join', exact: true }).click();
      const alert = page.getByRole('dialog', { name: 'Request sent!' });
      await alert
        .getByText(`Your request to join ${ACADEMY_NAME} has been sent.`, { exact: false })
        .waitFor();
      await alert.getByRole('button', { name: 'OK' }).click();

      await page.waitForURL((url) => url.pathname === '/');
      await expect.poll(() => homeView(page)).toBe('pendingApproval');
      const pending = page.getByTestId('pending-approval-view');
      await pending.getByText('Pending validation').waitFor();
      await pending.getByText(ACADEMY_NAME).waitFor();
      // His address is not verified yet: the card offers to send the e-mail again.
      await page.getByTestId('email-verification-card').getByRole('button', { name: 'Resend' }).waitFor();
      await page.getByTestId('academy-chooser-header').getByText(ACADEMY_NAME).waitFor();
      await page.screenshot({ path: path.join(SHOTS, 'pending-1024.png') });

      const validated = await api(
        'PUT',
        `/api/academies/${academy.id}/users/${student.id}/validate`,
        undefined,
        academy.ownerToken,
      );
      expect(validated.status).toBe(200);
      await page.reload();
      await expect.poll(() => homeView(page), { timeout: 20_000 }).toBe('schedule');
      await page.getByRole('radio', { name: 'Schedule' }).waitFor({ state: 'attached' });
    } finally {
      await context.close();
    }
  });
});

describe('joining with a code typed by hand on a phone-wide window', () => {
  it('keeps a wrong code on the form with the error under it, then joins with the right one', async () => {
    const student = await signUp('typist');
    const { context, page } = await visitor(375, 667);
    try {
      await page.goto(service.baseUrl + '/login');
      await fillLogin(page, student.email);
      await expect.poll(() => homeView(page), { timeout: 20_000 }).toBe('noAcademy');
      await page.screenshot({ path: path.join(SHOTS, 'no-academy-375.png') });
      await page.getByTestId('no-academy-view').getByRole('button', { name: 'Create my academy' }).click();
      await page.getByTestId('create-academy-screen').getByLabel('Academy name *').waitFor();
      await page.getByRole('button', { name: 'Cancel' }).click();
      await expect.poll(() => homeView(page)).toBe('noAcademy');
      await page.getByTestId('no-academy-view').getByRole('button', { name: 'Join an academy' }).click();
      await page.waitForURL((url) => url.pathname === '/join-academy');

      await codeField(page).fill('  ZZZ  ');
      await page.getByRole('button', { name: 'Join', exact: true }).click();
      await page.getByText('Code must be at least 4 characters').waitFor();

      await codeField(page).fill('  NOPE99  ');
      await page.getByRole('button', { name: 'Join', exact: true }).click();
      await expect.poll(() => codeField(page).getAttribute('aria-invalid')).toBe('true');
      const describedBy = await codeField(page).getAttribute('aria-describedby');
      const fieldError = page.locator(`[id="${describedBy?.split(' ').find((id) => id.endsWith('error'))}"]`);
      expect((await fieldError.textContent())?.trim()).not.toBe('');
      expect(await page.getByRole('dialog', { name: 'Error' }).count()).toBe(0);
      expect(await codeField(page).inputValue()).toBe('  NOPE99  ');
      await page.screenshot({ path: path.join(SHOTS, 'join-error-375.png') });

      await codeField(page).fill(` ${academy.code.toLowerCase()} `);
      expect(await codeField(page).getAttribute('aria-invalid')).not.toBe('true');
      await page.getByRole('button', { name: 'Join', exact: true }).click();
      await page.getByRole('dialog', { name: 'Request sent!' }).getByRole('button', { name: 'OK' }).click();
      await expect.poll(() => homeView(page)).toBe('pendingApproval');
      await page.getByTestId('pending-approval-view').getByText(ACADEMY_NAME).waitFor();
      // The last card stays reachable above the tab bar.
      const card = page.getByTestId('email-verification-card');
      await card.scrollIntoViewIfNeeded();
      const box = await card.boundingBox();
      const tabBar = await page.getByTestId('tab-bar').boundingBox();
      expect(box!.y + box!.height).toBeLessThanOrEqual(tabBar!.y + 2);
      await page.screenshot({ path: path.join(SHOTS, 'pending-375.png') });
    } finally {
      await context.close();
    }
  });
});

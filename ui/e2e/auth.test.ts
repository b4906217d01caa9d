import { mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { newEmail, verifiedStudent } from './support/accounts';
import { serviceApi } from './support/api';
import { launchBrowser } from './support/browser';
import { outboxLink } from './support/outbox';
import { startService, type TestService } from './support/service';
import { totp } from './support/totp';

const password = 'Str0ng!pass';

let service: TestService;
let browser: Browser;

beforeAll(async () => {
  // Access tokens shorter than the client's renewal margin: every call renews first.
  service = await startService(['--access-token-ttl', '60']);
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
  await service?.stop();
});

async function visitor(width = 1280, height = 800): Promise<{ context: BrowserContext; page: Page }> {
  const context = await browser.newContext({ locale: 'en-US', viewport: { width, height } });
  return { context, page: await context.newPage() };
}

const api = serviceApi(() => service);

/** An account made directly on the service, its address verified. */
const verifiedAccount = (tag: string) => verifiedStudent(service, tag, password);

async function logIn(page: Page, email: string, secret = password) {
  await page.goto(service.baseUrl + '/login');
  await page.getByLabel('Email').fill(email);
  await page.locator('input[name=password]').fill(secret);
  await page.getByRole('button', { name: 'Log in' }).click();
}

const home = (page: Page) => page.getByTestId('home-screen').waitFor({ timeout: 20_000 });

describe('signing up, verifying and signing in', () => {
  it('creates an account with one graduation, verifies it from the e-mail and signs in again', async () => {
    const email = newEmail('newcomer');
    const { context, page } = await visitor();
    await page.goto(service.baseUrl + '/signup');
    await page.getByLabel('First name').fill('Léa');
    await page.getByLabel('Last name').fill('Martin');
    await page.getByLabel('Email').fill(email);
    await page.getByLabel('Phone').fill('+33 6 12 34 56 78');
    await page.locator('input[name=password]').fill('weak');
    await expect(page.getByTestId('password-checklist').locator('[data-met=true]').count()).resolves.toBe(0);
    await page.locator('input[name=password]').fill(password);
    await expect(page.getByTestId('password-checklist').locator('[data-met=true]').count()).resolves.toBe(4);
    await page.getByLabel('Date of birth').fill('1995-04-20');
    await page.getByText('Female', { exact: true }).click();
    await page.getByLabel('Weight category').first().click();
    await page.getByRole('option', { name: 'Leve' }).click();

    // No graduation yet: the form refuses and keeps what was typed.
    await page.getByRole('button', { name: 'Create my account' }).click();
    await page.getByText('At least one graduation is required').waitFor();
    await expect(page.getByLabel('First name').inputValue()).resolves.toBe('Léa');

    await page.getByRole('button', { name: 'Add a graduation' }).click();
    const form = page.getByTestId('graduation-form');
    await expect(form.getByRole('button', { name: 'Save' }).isDisabled()).resolves.toBe(true);
    await form.getByLabel('Sport').first().click();
    await page.getByRole('option', { name: 'Brazilian Jiu-Jitsu' }).click();
    await form
      .getByLabel(/^Belt( \*)?$/)
      .first()
      .click();
    await page.getByRole('option', { name: 'Blue', exact: true }).click();
    await form.getByLabel('Stripes').first().click();
    await page.getByRole('option', { name: '2', exact: true }).click();
    await form.getByLabel('Date awarded').fill('2023-09-10');
    await form.getByRole('button', { name: 'Save' }).click();
    await page.getByTestId('signup-graduation').getByText('Brazilian Jiu-Jitsu - Blue').waitFor();
    await expect(page.getByLabel('First name').inputValue()).resolves.toBe('Léa');

    await page.getByRole('button', { name: 'Create my account' }).click();
    await home(page);

    // The graduation was created for the new account, and the account carries its belt.
    const login = await api('POST', '/api/auth/login', { login: email, password });
    const token = login.body!.access_token as string;
    const me = (await api('GET', '/api/users/me', undefined, token)).body!.data;
    expect(me.beltColor).toBe('Blue');
    const graduations = (await api('GET', `/api/users/${me.id}/graduations/jjb`, undefined, token)).body!
      .data;
    expect(graduations).toMatchObject([{ beltColor: 'Blue', stripes: 2 }]);

    // No credential sits in the page's local storage.
    const stored = await page.evaluate(() => JSON.stringify({ ...localStorage }));
    expect(stored).not.toContain(token.slice(0, 12));
    expect(
      JSON.parse(await page.evaluate(() => localStorage.getItem('dojova-auth-storage') ?? '{}')),
    ).toEqual({
      state: expect.not.objectContaining({ token: expect.anything() }),
      version: 0,
    });

    const verify = await outboxLink(service.dataDir, email, '/verify-email');
    await page.goto(service.baseUrl + verify);
    await page.getByText('Email verified!').waitFor();
    await context.close();

    const again = await visitor();
    await logIn(again.page, email);
    await home(again.page);
    await again.context.close();
  });

  it('keeps the session across a reload and renews the expiring access token without the sign-in screen', async () => {
    const { email } = await verifiedAccount('reload');
    const { context, page } = await visitor();
    await logIn(page, email);
    await home(page);

    const renewals: number[] = [];
    page.on('response', (response) => {
      if (response.url().includes('/api/auth/refresh')) renewals.push(response.status());
    });
    await page.reload();
    await home(page);
    await page.waitForTimeout(500);
    expect(new URL(page.url()).pathname).toBe('/');
    expect(renewals.length).toBeGreaterThan(0);
    expect(renewals.every((status) => status === 200)).toBe(true);
    await context.close();
  });

  it('shows the service’s refusal of a wrong password and keeps the typed e-mail', async () => {
    const { email } = await verifiedAccount('wrong');
    const { context, page } = await visitor();
    await logIn(page, email, 'Wr0ng!password');
    await page.getByRole('alert').getByText('Incorrect email or password').waitFor();
    await expect(page.getByLabel('Email').inputValue()).resolves.toBe(email);
    await context.close();
  });
});

describe('the second factor', () => {
  it('is set up with a code from the authenticator and then asked at sign-in', async () => {
    const { email } = await verifiedAccount('mfa');
    const { context, page } = await visitor();
    await logIn(page, email);
    await home(page);

    await page.goto(service.baseUrl + '/mfa-setup');
    const secret = (await page.getByTestId('mfa-secret').textContent())!.trim();
    await expect(page.getByRole('img', { name: /QR code/ }).getAttribute('src')).resolves.toMatch(
      /^data:image\/png/,
    );
    await page.getByRole('button', { name: 'Continue' }).click();
    await page.getByLabel('Verification code').first().click();
    await page.keyboard.type(totp(secret));
    await page.getByText('Setup successful!').waitFor();
    const done = page.getByRole('button', { name: 'Done' });
    await expect(done.isDisabled()).resolves.toBe(true);
    await page.getByLabel('I have saved my backup codes').check();
    await done.click();
    await context.close();

    const next = await visitor();
    await logIn(next.page, email);
    await next.page.waitForURL((url) => url.pathname === '/mfa-verify');
    // A wrong code empties the field and says so.
    await next.page.getByLabel('Verification code').first().click();
    await next.page.keyboard.type('000000');
    await next.page.getByRole('alert').waitFor();
    // The code of the next step: the current one was spent on the set-up.
    await next.page.getByLabel('Verification code').first().click();
    await next.page.keyboard.type(totp(secret, 1));
    await home(next.page);
    await next.context.close();
  });
});

describe('forgotten password', () => {
  it('refuses a reset link without its token before calling the service', async () => {
    const { context, page } = await visitor();
    const calls: string[] = [];
    page.on('request', (request) => request.url().includes('/api/') && calls.push(request.url()));
    await page.goto(service.baseUrl + '/reset-password?email=someone%40example.test');
    await page.getByText('Invalid link').waitFor();
    expect(calls.filter((url) => url.includes('reset-password'))).toEqual([]);
    await context.close();
  });

  it('e-mails a link that sets a new password and signs in with it', async () => {
    const { email } = await verifiedAccount('reset');
    const { context, page } = await visitor();
    await page.goto(service.baseUrl + '/login');
    await page.getByLabel('Email').fill(email);
    await page.getByText('Forgot password?').click();
    await page.waitForURL((url) => url.pathname === '/forgot-password');
    await expect(page.getByLabel('Email').inputValue()).resolves.toBe(email);
    await page.getByRole('button', { name: 'Send link' }).click();
    await page.getByText('Email sent!').waitFor();

    await page.goto(service.baseUrl + (await outboxLink(service.dataDir, email, '/reset-password')));
    await page.getByLabel('New password').fill('N3w!password');
    await page.getByRole('button', { name: 'Reset password' }).click();
    await home(page);
    await context.close();
    await expect(
      api('POST', '/api/auth/login', { login: email, password: 'N3w!password' }),
    ).resolves.toMatchObject({
      status: 200,
    });
  });
});

describe('a password reset on an account with a second factor', () => {
  it('signs in up to the code screen, which stays', async () => {
    const { email } = await verifiedAccount('reset-mfa');
    const login = await api('POST', '/api/auth/login', { login: email, password });
    const token = login.body!.data.access_token as string;
    const setup = await api('POST', '/api/auth/mfa/setup', {}, token);
    const secret = setup.body!.data.secret as string;
    expect(
      (await api('POST', '/api/auth/mfa/verify-setup', { code: totp(secret) }, token)).status,
    ).toBeLessThan(300);
    expect((await api('POST', '/api/auth/forgot-password', { email })).status).toBeLessThan(300);

    const { context, page } = await visitor();
    await page.goto(service.baseUrl + (await outboxLink(service.dataDir, email, '/reset-password')));
    await page.getByLabel('New password').fill('N3w!password');
    await page.getByRole('button', { name: 'Reset password' }).click();
    await page.waitForURL((url) => url.pathname === '/mfa-verify');
    await page.getByLabel('Verification code').first().waitFor();
    // Nothing reloads the page over it afterwards.
    await page.waitForTimeout(1500);
    expect(new URL(page.url()).pathname).toBe('/mfa-verify');
    await page.getByLabel('Verification code').first().click();
    await page.keyboard.type(totp(secret, 1));
    await home(page);
    await context.close();
  });
});

describe('a login answered 429', () => {
  it('shows the lock-out in minutes', async () => {
    const limited = await startService(['--rate-limit', 'login=1/900']);
    try {
      const { context, page } = await visitor();
      await page.goto(limited.baseUrl + '/login');
      await page.getByLabel('Email').fill('locked@example.test');
      for (let attempt = 0; attempt < 2; attempt += 1) {
        await page.locator('input[name=password]').fill(`Wr0ng!pass${attempt}`);
        await page.getByRole('button', { name: 'Log in' }).click();
        await page.getByRole('alert').waitFor();
      }
      await page.getByText(/Account locked for 1[45] minutes/).waitFor();
      await context.close();
    } finally {
      await limited.stop();
    }
  });
});

describe('the login screen', () => {
  it.each([
    { width: 1024, height: 768, brandPanel: true },
    { width: 375, height: 667, brandPanel: false },
  ])('at $width × $height', async ({ width, height, brandPanel }) => {
    const { context, page } = await visitor(width, height);
    await page.goto(service.baseUrl + '/login');
    await page.getByRole('button', { name: 'Log in' }).waitFor();
    await expect(page.getByTestId('auth-tagline').isVisible()).resolves.toBe(brandPanel);
    const overflow = await page.evaluate(() => document.documentElement.scrollWidth > window.innerWidth);
    expect(overflow).toBe(false);
    const dir = path.join(tmpdir(), 'dojova-screenshots');
    mkdirSync(dir, { recursive: true });
    await page.screenshot({ path: path.join(dir, `login-${width}x${height}.png`) });
    await context.close();
  });
});

import { mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { newEmail } from './support/accounts';
import { approvedAcademy, createAdministrator, signIn, signUp as signUpAccount } from './support/academy';
import { serviceApi } from './support/api';
import { launchBrowser } from './support/browser';
import { startService, type TestService } from './support/service';
import { answerAnalyticsPrompt } from './support/session';

const PASSWORD = 'Records-test1!';
const SHOTS = path.join(tmpdir(), 'dojova-sport-records-shots');

let service: TestService;
let browser: Browser;
const api = serviceApi(() => service);

interface Account {
  email: string;
  id: number;
}

async function signUp(tag: string, firstName: string): Promise<Account> {
  const email = newEmail(tag);
  const id = await signUpAccount(service, {
    email,
    password: PASSWORD,
    firstName,
    lastname: 'Silva',
    birthday: '1994-03-12',
    beltColor: 'Blue',
    gender: 'female',
  });
  return { email, id };
}

const token = (email: string) => signIn(service, email, PASSWORD);

let owner: Account;
let student: Account;
let fellow: Account;

/** An approved academy teaching jiu-jitsu, with two validated students. */
async function academy() {
  owner = await signUp('owner', 'Olga');
  const ownerToken = await token(owner.email);
  const adminEmail = newEmail('admin');
  createAdministrator(service, adminEmail, PASSWORD);
  const { id, code } = await approvedAcademy(service, ownerToken, await token(adminEmail), {
    name: 'Harbour Jiu-Jitsu',
    website: 'https://harbour.example',
    sportIds: [1],
    addresses: [
      { name: 'Dojo', place_id: 'MANUAL_1', formatted_address: '2 Quai Est, 29200 Brest', is_primary: true },
    ],
  });
  for (const [tag, name] of [
    ['student', 'Ana'],
    ['fellow', 'Vera'],
  ] as const) {
    const who = await signUp(tag, name);
    expect((await api('POST', '/api/academies/join', { code }, await token(who.email))).status).toBe(201);
    expect(
      (await api('PUT', `/api/academies/${id}/users/${who.id}/validate`, undefined, ownerToken)).status,
    ).toBe(200);
    if (tag === 'student') student = who;
    else fellow = who;
  }
}

async function signedIn(
  email: string,
  width: number,
  height: number,
): Promise<{ context: BrowserContext; page: Page }> {
  const context = await browser.newContext({ locale: 'en-US', viewport: { width, height } });
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: service.baseUrl });
  await answerAnalyticsPrompt(context);
  const page = await context.newPage();
  await page.goto(service.baseUrl + '/login');
  await page.getByLabel('Email').fill(email);
  await page.locator('input[name=password]').fill(PASSWORD);
  await page.getByRole('button', { name: 'Log in' }).click();
  await page.getByTestId('home-screen').waitFor({ timeout: 20_000 });
  return { context, page };
}

beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  service = await startService();
  browser = await launchBrowser();
  await academy();
}, 120_000);

afterAll(async () => {
  await browser?.close();
  await service?.stop();
});

describe('a member keeps his sporting record', () => {
  it('records a licence, refused first with a letter in a CFJJB number, and copies it', async () => {
    const { context, page } = await signedIn(student.email, 1300, 900);
    await page.goto(service.baseUrl + '/profil');
    await page.getByTestId('row-licenses').click();
    await page.getByText('No license recorded yet').waitFor();
    await page.getByTestId('license-add').click();
    await page.getByTestId('federation-choice-cfjjb').click();

    const number = page.getByTestId('license-number');
    await number.fill('2024A117');
    await page.getByText('CFJJB number must contain digits only').waitFor();
    expect(await page.getByTestId('license-save').isDisabled()).toBe(true);
    await number.fill('20240117');
    await page.getByTestId('license-expiry').fill('2020-08-31');
    await page.getByTestId('license-save').click();
    await page.getByText('License saved').waitFor();

    const card = page.getByTestId('license-cfjjb');
    await card.waitFor();
    expect(await card.getByTestId('license-number-text').textContent()).toBe('20240117');
    await card.getByTestId('license-expired').waitFor();
    await card.getByTestId('license-copy').click();
    await page.getByText('Number copied').waitFor();
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe('20240117');
    await page.screenshot({ path: path.join(SHOTS, 'licenses-1300.png') });

    const stored = await api(
      'GET',
      `/api/users/${student.id}/federation-licenses`,
      undefined,
      await token(student.email),
    );
    expect(stored.body!.data).toMatchObject([
      { federationSlug: 'cfjjb', primaryIdentifier: '20240117', expired: true },
    ]);
    await context.close();
  }, 90_000);

  it('tells his condition, which his owner sees on his avatar and a fellow student does not', async () => {
    const { context, page } = await signedIn(student.email, 1300, 900);
    await page.goto(service.baseUrl + '/profil');
    await page.getByTestId('row-condition').click();
    await page.getByTestId('condition-form').waitFor();
    expect(await page.getByTestId('condition-save').isDisabled()).toBe(true);
    await page.getByTestId('condition-option-injured').click();
    await page.getByTestId('condition-description').fill('Sprained ankle');
    await page.screenshot({ path: path.join(SHOTS, 'condition-1300.png') });
    await page.getByTestId('condition-save').click();
    await page.getByText('Condition updated').waitFor();
    await page.goto(service.baseUrl + '/profil');
    await page.getByTestId('row-condition').getByText('Sprained ankle').waitFor();
    await page.locator('[data-testid=condition-badge][data-condition=injured]').first().waitFor();
    await context.close();

    const owners = await signedIn(owner.email, 1300, 900);
    await owners.page.goto(`${service.baseUrl}/profile/${student.id}`);
    await owners.page.getByTestId('member-profile').waitFor();
    await owners.page.locator('[data-testid=condition-badge][data-condition=injured]').first().waitFor();
    await owners.page.getByTestId('row-condition').getByText('Sprained ankle').waitFor();
    await owners.context.close();

    const fellows = await signedIn(fellow.email, 1300, 900);
    await fellows.page.goto(`${service.baseUrl}/profile/${student.id}`);
    await fellows.page.getByTestId('member-profile').waitFor();
    await fellows.page.getByTestId('sport-profile-section').waitFor();
    expect(await fellows.page.getByTestId('condition-badge').count()).toBe(0);
    expect(await fellows.page.getByTestId('row-condition').count()).toBe(0);
    expect(await fellows.page.content()).not.toContain('Sprained');
    const asked = await api(
      'GET',
      `/api/users/${student.id}/condition`,
      undefined,
      await token(fellow.email),
    );
    expect(asked.status).toBe(403);
    await fellows.context.close();
  }, 120_000);

  it('shows the licence and condition screens on a phone', async () => {
    const { context, page } = await signedIn(student.email, 375, 812);
    await page.goto(`${service.baseUrl}/federation-licenses/${student.id}`);
    await page.getByTestId('license-cfjjb').waitFor();
    await page.screenshot({ path: path.join(SHOTS, 'licenses-375.png') });
    await page.goto(`${service.baseUrl}/condition-form?userId=${student.id}&currentCondition=injured`);
    await page.getByTestId('condition-form').waitFor();
    expect(await page.getByTestId('condition-option-injured').getAttribute('aria-pressed')).toBe('true');
    await page.screenshot({ path: path.join(SHOTS, 'condition-375.png') });
    await context.close();
  }, 60_000);
});

import { mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { newEmail } from './support/accounts';
import {
  approvedAcademy,
  createAdministrator,
  dataApi,
  signIn,
  signUp as signUpAccount,
} from './support/academy';
import { launchBrowser } from './support/browser';
import { startService, type TestService } from './support/service';
import { answerAnalyticsPrompt } from './support/session';

const PASSWORD = 'History-test1!';
const SHOTS = path.join(tmpdir(), 'dojova-graduation-history-shots');

let service: TestService;
let browser: Browser;
const api = dataApi(() => service);

interface Account {
  email: string;
  id: number;
}

let owner: Account;
let student: Account;
let fellow: Account;

async function signUp(tag: string, firstName: string): Promise<Account> {
  const email = newEmail(tag);
  const id = await signUpAccount(service, {
    email,
    password: PASSWORD,
    firstName,
    lastname: 'Lima',
    birthday: '1994-03-12',
  });
  return { email, id };
}

const token = (email: string) => signIn(service, email, PASSWORD);

/** An approved jiu-jitsu academy with two validated students. */
async function academy() {
  owner = await signUp('owner', 'Otto');
  const ownerToken = await token(owner.email);
  const adminEmail = newEmail('admin');
  createAdministrator(service, adminEmail, PASSWORD);
  const { id, code } = await approvedAcademy(service, ownerToken, await token(adminEmail), {
    name: 'Cove Jiu-Jitsu',
    website: 'https://cove.example',
    sportIds: [1],
    addresses: [
      { name: 'Mat', place_id: 'MANUAL_1', formatted_address: '9 Rue Basse, 44000 Nantes', is_primary: true },
    ],
  });
  for (const [tag, name] of [
    ['student', 'Bruno'],
    ['fellow', 'Vera'],
  ] as const) {
    const who = await signUp(tag, name);
    expect((await api('POST', '/api/academies/join', await token(who.email), { code })).status).toBe(201);
    expect((await api('PUT', `/api/academies/${id}/users/${who.id}/validate`, ownerToken)).status).toBe(200);
    if (tag === 'student') student = who;
    else fellow = who;
  }
}

async function signedIn(email: string): Promise<{ context: BrowserContext; page: Page }> {
  const context = await browser.newContext({ locale: 'en-US', viewport: { width: 1300, height: 900 } });
  await answerAnalyticsPrompt(context);
  const page = await context.newPage();
  await page.goto(service.baseUrl + '/login');
  await page.getByLabel('Email').fill(email);
  await page.locator('input[name=password]').fill(PASSWORD);
  await page.getByRole('button', { name: 'Log in' }).click();
  await page.getByTestId('home-screen').waitFor({ timeout: 20_000 });
  return { context, page };
}

async function choose(page: Page, testId: string, option: string) {
  await page.getByTestId(testId).click();
  await page.getByRole('option', { name: option, exact: true }).click();
}

async function storedBelts() {
  const listed = await api<{ id: number; beltColor: string; stripes: number; awardedBy?: string }[]>(
    'GET',
    `/api/users/${student.id}/graduations/jjb`,
    await token(student.email),
  );
  expect(listed.status).toBe(200);
  return listed.data;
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

describe('a member keeps his belt history', () => {
  it('adds a belt from his empty history, then edits it', async () => {
    const { context, page } = await signedIn(student.email);
    await page.goto(service.baseUrl + '/profil');
    await page.getByTestId('row-graduation-history').click();
    const empty = page.getByTestId('graduation-history-empty');
    await empty.getByText('No graduations').first().waitFor();
    await empty.getByTestId('graduation-add-first').click();

    await page.getByTestId('graduation-form').waitFor();
    await choose(page, 'graduation-sport', 'Brazilian Jiu-Jitsu');
    await choose(page, 'graduation-belt', 'Blue');
    await page.getByTestId('graduation-date').fill('2023-04-10');
    await page.getByTestId('graduation-awarded-by').fill('Otto Lima');
    await page.getByTestId('graduation-save').click();
    await page.getByText('Graduation added').waitFor();

    const [added] = await storedBelts();
    expect(added).toMatchObject({ beltColor: 'Blue', stripes: 0, awardedBy: 'Otto Lima' });
    const row = page.getByTestId(`graduation-${added!.id}`);
    await row.waitFor();
    expect(await row.getByTestId('graduation-label').textContent()).toBe('Blue');
    expect(await row.getByTestId('graduation-date').textContent()).toBe('10 Apr 2023');
    await row.getByText('Awarded by Otto Lima').waitFor();

    await row.getByTestId('graduation-menu').click();
    await page.getByTestId('graduation-edit').click();
    await page.getByText('Edit graduation').first().waitFor();
    expect(await page.getByTestId('graduation-date').inputValue()).toBe('2023-04-10');
    expect(await page.getByTestId('graduation-awarded-by').inputValue()).toBe('Otto Lima');
    await choose(page, 'graduation-stripes', '2');
    await page.getByTestId('graduation-notes').fill('Promoted after the spring open');
    await page.getByTestId('graduation-save').click();
    await page.getByText('Graduation updated').waitFor();

    // Edited in place, not added a second time.
    expect(await storedBelts()).toMatchObject([{ id: added!.id, beltColor: 'Blue', stripes: 2 }]);
    await row.getByTestId('graduation-label').getByText('Blue · 2 stripes').waitFor();
    await row.getByText('Promoted after the spring open').waitFor();
    await page.getByTestId('graduation-sport-jjb').getByText('1', { exact: true }).waitFor();
    await page.screenshot({ path: path.join(SHOTS, 'history-1300.png') });
    await context.close();
  }, 120_000);

  it('shows his owner the history with its menu, and a fellow student the history alone', async () => {
    const owners = await signedIn(owner.email);
    await owners.page.goto(`${service.baseUrl}/profile/${student.id}`);
    await owners.page.getByTestId('member-profile').waitFor();
    await owners.page.getByTestId('row-graduation-history').click();
    await owners.page.getByTestId('graduation-history').getByText('Blue · 2 stripes').waitFor();
    await owners.page.getByTestId('graduation-menu').waitFor();
    await owners.context.close();

    const fellows = await signedIn(fellow.email);
    await fellows.page.goto(`${service.baseUrl}/graduation-history/${student.id}`);
    await fellows.page.getByTestId('graduation-history').getByText('Blue · 2 stripes').waitFor();
    expect(await fellows.page.getByTestId('graduation-menu').count()).toBe(0);
    expect(await fellows.page.getByTestId('graduation-add').count()).toBe(0);
    await fellows.context.close();
  }, 90_000);

  it('deletes the belt after confirming, back to an empty history', async () => {
    const { context, page } = await signedIn(student.email);
    await page.goto(`${service.baseUrl}/graduation-history/${student.id}`);
    await page.getByTestId('graduation-menu').click();
    await page.getByTestId('graduation-delete').click();
    await page.getByText('Delete this graduation?').waitFor();
    await page.getByRole('button', { name: 'Delete', exact: true }).last().click();
    await page.getByText('Graduation deleted').waitFor();
    await page.getByTestId('graduation-history-empty').getByText('Add my first graduation').waitFor();
    expect(await storedBelts()).toEqual([]);
    await context.close();
  }, 90_000);
});

import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { format } from 'date-fns';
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

const PASSWORD = 'Paths-test1!';
const SHOTS = path.join(tmpdir(), 'dojova-graduation-paths-shots');
const DAY_S = 86_400;
const ACADEMY = 'Ridge Jiu-Jitsu';

let service: TestService;
let browser: Browser;
const api = dataApi(() => service);

interface Account {
  email: string;
  id: number;
}

interface Criterion {
  type: string;
  threshold: number;
  minMonths?: number | null;
}

let owner: Account;
let student: Account;
let adminEmail: string;
let academyId: number;

async function signUp(tag: string, firstName: string): Promise<Account> {
  const email = newEmail(tag);
  const id = await signUpAccount(service, {
    email,
    password: PASSWORD,
    firstName,
    lastname: 'Costa',
    birthday: '1996-05-02',
  });
  return { email, id };
}

const token = (email: string) => signIn(service, email, PASSWORD);

/** Rows written straight into the store: attendance is taken by screens outside this journey. */
function sql(statement: string) {
  execFileSync('sqlite3', [path.join(service.dataDir, 'dojova.sqlite3'), statement], { stdio: 'ignore' });
}

function daysAgo(days: number): string {
  return new Date(Date.now() - days * DAY_S * 1000).toISOString().slice(0, 10);
}

/** An approved jiu-jitsu academy with one blue belt who has come to twelve classes since his belt. */
async function academy() {
  owner = await signUp('owner', 'Otto');
  const ownerToken = await token(owner.email);
  adminEmail = newEmail('admin');
  createAdministrator(service, adminEmail, PASSWORD);
  const { id, code } = await approvedAcademy(service, ownerToken, await token(adminEmail), {
    name: ACADEMY,
    website: 'https://ridge.example',
    sportIds: [1],
    addresses: [
      { name: 'Mat', place_id: 'MANUAL_1', formatted_address: '4 Rue Haute, 35000 Rennes', is_primary: true },
    ],
  });
  academyId = id;
  student = await signUp('student', 'Bruno');
  expect((await api('POST', '/api/academies/join', await token(student.email), { code })).status).toBe(201);
  expect(
    (await api('PUT', `/api/academies/${academyId}/users/${student.id}/validate`, ownerToken)).status,
  ).toBe(200);
  const belt = await api('POST', `/api/users/${student.id}/graduations/jjb`, ownerToken, {
    sportId: 1,
    beltColor: 'Blue',
    stripes: 0,
    dateAwarded: daysAgo(215),
  });
  expect(belt.status, JSON.stringify(belt.data)).toBe(201);
  const now = Math.floor(Date.now() / 1000);
  for (let i = 1; i <= 12; i++) {
    sql(
      `INSERT INTO classes (academy_id, title, original_date, created_at, updated_at) VALUES (${academyId}, 'Gi', ${now - i * DAY_S}, 0, 0)`,
    );
    sql(
      `INSERT INTO class_enrolments (class_id, user_id, status, created_at, updated_at) SELECT MAX(id), ${student.id}, '${i === 12 ? 'late' : 'attended'}', 0, 0 FROM classes`,
    );
  }
}

async function signedIn(
  email: string,
  width: number,
  height: number,
): Promise<{ context: BrowserContext; page: Page }> {
  const context = await browser.newContext({ locale: 'en-US', viewport: { width, height } });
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

describe('an owner runs graduation paths on real attendance', () => {
  it('creates a path from blue to purple and reads a student progress', async () => {
    const { context, page } = await signedIn(owner.email, 1300, 900);
    await page.goto(service.baseUrl + '/owner/graduation-paths');
    await page.getByTestId('graduation-paths-screen').waitFor();
    await page.getByTestId('graduation-paths-new').click();
    await page.getByTestId('graduation-path-form').waitFor();
    await choose(page, 'graduation-path-sport', 'Brazilian Jiu-Jitsu');
    await choose(page, 'graduation-path-target', 'Purple');
    await choose(page, 'graduation-path-source', 'Blue');
    await page.getByTestId('graduation-path-name').fill('Blue to Purple');
    await page.getByTestId('graduation-path-add-criterion').click();
    await page.getByTestId('graduation-path-criterion-0-value').fill('10');
    await page.getByTestId('graduation-path-add-criterion').click();
    await choose(page, 'graduation-path-criterion-1-type', 'Time since last belt');
    await page.getByTestId('graduation-path-criterion-1-value').fill('12');
    await page.getByTestId('graduation-path-save').click();
    await page.getByText('Path created').waitFor();
    await page.getByRole('button', { name: 'OK' }).click();

    const listed = await api<{ id: number; name: string }[]>(
      'GET',
      `/api/academies/${academyId}/graduation-paths`,
      await token(owner.email),
    );
    const created = listed.data.find((p) => p.name === 'Blue to Purple')!;
    expect(created).toMatchObject({
      criteria: [
        { type: 'classes_attended', threshold: 10 },
        { type: 'time_since_last_belt', threshold: 1, minMonths: 12 },
      ],
    });
    const card = page.getByTestId(`graduation-path-${created.id}`);
    await card.getByText('0 qualified of 1').waitFor();
    await card.click();
    await page.getByTestId('graduation-path-detail').waitFor();
    await page.getByText('0/1 qualified students (0.0%)').waitFor();
    await page.getByTestId(`path-student-${student.id}`).click();

    await page.getByTestId('student-progress-screen').waitFor();
    // Twelve classes for ten asked is 120 %, met; seven months of twelve is 58 %, not yet.
    expect(await page.getByTestId('progress-percent-classes_attended').textContent()).toBe('120%');
    expect(await page.getByTestId('progress-percent-time_since_last_belt').textContent()).toBe('58%');
    await page.getByText('7 / 12 months').waitFor();
    expect(await page.getByTestId('student-progress-qualified').count()).toBe(0);
    // He joined the academy while the world was built, today.
    expect(await page.getByTestId('student-progress-member-since').textContent()).toBe(
      `Member of ${ACADEMY} since ${format(new Date(), 'd MMM yyyy')}`,
    );
    await page.screenshot({ path: path.join(SHOTS, 'student-progress-1300.png') });
    await context.close();

    const phone = await signedIn(owner.email, 390, 844);
    await phone.page.goto(
      `${service.baseUrl}/student-progress?pathId=${created.id}&userId=${student.id}&firstName=Bruno&lastName=Costa&belt=Blue`,
    );
    await phone.page.getByTestId('progress-percent-classes_attended').waitFor();
    await phone.page.screenshot({ path: path.join(SHOTS, 'student-progress-390.png'), fullPage: true });
    await phone.context.close();
  }, 120_000);

  it('adopts the federation template, receives an update the administrator publishes and applies it keeping its own criterion', async () => {
    const ownerToken = await token(owner.email);
    const adminToken = await token(adminEmail);
    const templates = await api<{ id: number; name: string; version: number; criteria: Criterion[] }[]>(
      'GET',
      '/api/graduation-path-templates?sportId=1',
      adminToken,
    );
    expect(templates.status).toBe(200);

    // The owner sees what adopting adds before confirming.
    const { context, page } = await signedIn(owner.email, 1300, 900);
    await page.goto(service.baseUrl + '/owner/graduation-paths');
    await page.getByTestId('graduation-paths-adopt-1').click();
    const dialog = page.getByTestId('graduation-paths-adopt-list');
    for (const t of templates.data) await dialog.getByText(t.name, { exact: true }).waitFor();
    await page.screenshot({ path: path.join(SHOTS, 'adopt-template-1300.png') });
    await page.getByTestId('graduation-paths-adopt-confirm').click();
    await page.getByText(`Federation paths added: ${templates.data.length}`).waitFor();
    await page.getByTestId('graduation-paths-adoptable').waitFor({ state: 'detached' });
    const paths = await api<{ id: number; name: string; origin: string }[]>(
      'GET',
      `/api/academies/${academyId}/graduation-paths`,
      ownerToken,
    );
    const federal = paths.data.find((p) => p.origin === 'default' && p.name === 'Purple to Brown')!;
    await page.getByTestId(`graduation-path-${federal.id}`).getByText('Federation').waitFor();
    await context.close();

    // The academy keeps a criterion of its own beside the federation's.
    const grades = await api<{ id: number; code: string; stripes: number }[]>(
      'GET',
      '/api/sports/jjb/grades',
      null,
    );
    const gradeOf = (code: string) => grades.data.find((g) => g.code === code && g.stripes === 0)!.id;
    const kept = await api('PUT', `/api/academies/${academyId}/graduation-paths/${federal.id}`, ownerToken, {
      sportId: 1,
      gradeId: gradeOf('Brown'),
      sourceGradeIds: [gradeOf('Purple')],
      name: 'Purple to Brown',
      active: true,
      criteria: [
        { type: 'time_since_last_belt', threshold: 1, minMonths: 18 },
        { type: 'min_age', threshold: 18 },
        { type: 'classes_attended', threshold: 200 },
      ],
    });
    expect(kept.status, JSON.stringify(kept.data)).toBe(200);

    // The administrator raises the months the federation asks for.
    const rule = templates.data.find((t) => t.name === 'Purple to Brown')!;
    const months = rule.criteria.findIndex((c) => c.type === 'time_since_last_belt');
    expect(months).toBeGreaterThanOrEqual(0);
    const admin = await signedIn(adminEmail, 1300, 900);
    await admin.page.goto(service.baseUrl + '/admin/graduation-templates');
    const card = admin.page.getByTestId(`graduation-template-${rule.id}`);
    await card.getByTestId(`graduation-template-${rule.id}-edit`).click();
    await card.getByTestId(`graduation-path-criterion-${months}-value`).fill('24');
    await admin.page.screenshot({ path: path.join(SHOTS, 'template-edit-1300.png') });
    await card.getByTestId(`graduation-template-${rule.id}-publish`).click();
    await admin.page.getByText('Rule update published').waitFor();
    await card.getByText('Time since last belt: 24 months').waitFor();
    await card
      .getByText(`Version ${rule.version + 1} · published on ${format(new Date(), 'd MMM yyyy')}`)
      .waitFor();
    await admin.context.close();
    const republished = await api<{ id: number; criteria: Criterion[] }[]>(
      'GET',
      '/api/graduation-path-templates?sportId=1',
      adminToken,
    );
    const stored = republished.data.find((t) => t.id === rule.id)!;
    expect(stored.criteria[months]).toMatchObject({ type: 'time_since_last_belt', minMonths: 24 });
    expect(stored.criteria.length).toBe(rule.criteria.length);

    const owned = await signedIn(owner.email, 1300, 900);
    const ownerPage = owned.page;
    await ownerPage.goto(service.baseUrl + '/owner/graduation-paths');
    await ownerPage
      .getByTestId('graduation-paths-pending')
      .getByText('Paths with a rule update waiting: 1')
      .waitFor();
    await ownerPage.getByTestId(`graduation-path-${federal.id}`).click();
    const update = ownerPage.getByTestId('pending-rule-update');
    await update.getByText('Current: 18 months').waitFor();
    await update.getByText('New: 24 months').waitFor();
    await ownerPage.getByTestId('graduation-path-compliance').getByText('Not compliant').waitFor();
    await ownerPage.screenshot({ path: path.join(SHOTS, 'pending-update-1300.png') });
    await ownerPage.getByTestId('pending-rule-apply').click();
    await ownerPage.getByText('Apply update?').waitFor();
    await ownerPage.getByRole('button', { name: 'Apply', exact: true }).last().click();
    await ownerPage.getByText('Update applied').waitFor();
    await ownerPage.getByTestId('graduation-path-compliance').getByText('IBJJF Compliant').waitFor();
    await ownerPage
      .getByTestId('graduation-path-criterion-time_since_last_belt')
      .getByText('24 months')
      .waitFor();
    await ownerPage.getByTestId('graduation-path-criterion-classes_attended').getByText('200').waitFor();
    expect(await ownerPage.getByTestId('pending-rule-update').count()).toBe(0);
    await ownerPage.goto(service.baseUrl + '/owner/graduation-paths');
    await ownerPage.getByTestId(`graduation-path-${federal.id}`).waitFor();
    await ownerPage.screenshot({ path: path.join(SHOTS, 'paths-table-1300.png') });
    await owned.context.close();

    const after = await api('GET', `/api/academies/${academyId}/pending-rule-updates`, ownerToken);
    expect(after.data).toMatchObject({ totalPendingUpdates: 0 });
  }, 180_000);
});

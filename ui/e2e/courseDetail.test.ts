import { mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { newEmail } from './support/accounts';
import { approvedAcademy, createAdministrator, signIn, signUp } from './support/academy';
import { serviceApi } from './support/api';
import { launchBrowser } from './support/browser';
import { startService, type TestService } from './support/service';
import { answerAnalyticsPrompt, signInInPage } from './support/session';

const PASSWORD = 'Course-test1!';
const SHOTS = path.join(tmpdir(), 'dojova-course-shots');
const TITLE = 'Randori du lundi';

let service: TestService;
let browser: Browser;
const api = serviceApi(() => service);

interface Person {
  email: string;
  id: number;
  token: string;
}

async function person(tag: string, firstName: string): Promise<Person> {
  const email = newEmail(tag);
  const id = await signUp(service, { email, password: PASSWORD, firstName, lastname: 'Kano' });
  return { email, id, token: await signIn(service, email, PASSWORD) };
}

/** A browser on Paris time, signed in as `who`. */
async function signedIn(
  who: Person,
  width: number,
  height: number,
): Promise<{ context: BrowserContext; page: Page }> {
  const context = await browser.newContext({
    locale: 'en-US',
    timezoneId: 'Europe/Paris',
    viewport: { width, height },
  });
  await context.addInitScript(() => {
    localStorage.setItem(
      'kora-onboarding-storage',
      JSON.stringify({ state: { hasEverLoggedIn: true }, version: 0 }),
    );
  });
  await answerAnalyticsPrompt(context);
  const page = await context.newPage();
  await page.goto(service.baseUrl + '/login');
  await signInInPage(page, who.email, PASSWORD);
  return { context, page };
}

/** The instant of 19:00 in Paris on the first Monday at least a week away, and of the Monday after. */
async function mondays(): Promise<{ first: string; next: string }> {
  const context = await browser.newContext({ timezoneId: 'Europe/Paris' });
  const page = await context.newPage();
  const found = await page.evaluate(() => {
    const day = new Date();
    day.setDate(day.getDate() + 7 + ((8 - day.getDay()) % 7));
    const at = (offset: number) =>
      new Date(day.getFullYear(), day.getMonth(), day.getDate() + offset, 19, 0, 0).toISOString();
    return { first: at(0), next: at(7) };
  });
  await context.close();
  return found;
}

interface StoredClass {
  id: number;
  original_date: string;
  students: { id: number; enrollment_status: string }[];
  student_classes: { user_id: number; status: string }[];
}

let academyId: number;
let owner: Person;
let sami: Person;
let lina: Person;
let ruleId: number;
let start: { first: string; next: string };

const storedClasses = async () =>
  (await api('GET', `/api/academies/${academyId}/recurrence-rules/${ruleId}/classes`, undefined, owner.token))
    .body!.data as StoredClass[];

beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  service = await startService();
  browser = await launchBrowser();
  owner = await person('owner', 'Odile');
  const adminEmail = newEmail('admin');
  createAdministrator(service, adminEmail, PASSWORD);
  const academy = await approvedAcademy(service, owner.token, await signIn(service, adminEmail, PASSWORD), {
    name: 'Judo Club du Port',
    website: 'https://judo-port.example',
    addresses: [
      {
        name: 'Dojo',
        place_id: 'MANUAL_1',
        formatted_address: '1 Rue du Port, 29200 Brest',
        is_primary: true,
      },
    ],
  });
  academyId = academy.id;
  sami = await person('sami', 'Sami');
  lina = await person('lina', 'Lina');
  for (const member of [sami, lina]) {
    expect((await api('POST', '/api/academies/join', { code: academy.code }, member.token)).status).toBe(201);
    expect(
      (await api('PUT', `/api/academies/${academyId}/users/${member.id}/validate`, undefined, owner.token))
        .status,
    ).toBe(200);
  }
  start = await mondays();
  const rule = await api(
    'POST',
    `/api/academies/${academyId}/recurrence-rules`,
    {
      title: TITLE,
      description: 'Randori for every level.',
      frequency: 'weekly',
      interval: 1,
      start_date: start.first,
      by_day: ['MO'],
      duration_min: 90,
      max_capacity: 12,
      until: null,
      count: null,
      professor_id: owner.id,
      address_id: null,
      required_materials: ['Judogi'],
      difficulty: 'all_levels',
      need_subscription: false,
      sport_id: null,
    },
    owner.token,
  );
  expect(rule.status).toBe(201);
  ruleId = rule.body!.data.id as number;
}, 120_000);

afterAll(async () => {
  await browser?.close();
  await service?.stop();
});

describe('the class detail', () => {
  it('lets a student join an occurrence, which stores its class, and leave it', async () => {
    const end = new Date(Date.parse(start.first) + 90 * 60_000).toISOString();
    const query = new URLSearchParams({
      recurrenceRuleId: String(ruleId),
      academyId: String(academyId),
      date: start.first,
      title: TITLE,
      description: 'Randori for every level.',
      duration_min: '90',
      start_date: start.first,
      end_date: end,
    });
    const { context, page } = await signedIn(sami, 1300, 900);
    await page.goto(`${service.baseUrl}/course-modal?${query.toString()}`);
    await page.getByTestId('course-title').getByText(TITLE).waitFor();
    await page.getByTestId('course-join').waitFor();
    // Looking at it stores nothing.
    expect(await storedClasses()).toEqual([]);

    await page.getByTestId('course-join').click();
    await page.getByRole('dialog').last().getByRole('button', { name: 'Join', exact: true }).click();
    await page.getByTestId('course-leave').waitFor();
    const [stored] = await storedClasses();
    expect(stored).toBeDefined();
    expect(Date.parse(stored!.original_date)).toBe(Date.parse(start.first));
    expect(stored!.students.map((s) => [s.id, s.enrollment_status])).toEqual([[sami.id, 'booked']]);
    await page.getByTestId('course-students').getByText('Sami').waitFor();
    await page.screenshot({ path: path.join(SHOTS, 'course-student-1300.png'), fullPage: true });
    await page.setViewportSize({ width: 375, height: 812 });
    await page.screenshot({ path: path.join(SHOTS, 'course-student-375.png'), fullPage: true });

    await page.getByTestId('course-leave').click();
    await page.getByRole('dialog').last().getByRole('button', { name: 'Leave', exact: true }).click();
    await page.getByTestId('course-join').waitFor();
    const after = await storedClasses();
    expect(after).toHaveLength(1);
    expect(after[0]!.students).toEqual([]);
    // No attendance was marked; his enrolment stays in his history as canceled.
    expect(after[0]!.student_classes).toEqual([]);
    const history = await api(
      'GET',
      `/api/academies/${academyId}/users/${sami.id}/classes`,
      undefined,
      owner.token,
    );
    const rows = history.body!.data as { id: number; enrollment_status: string }[];
    expect(rows.map((row) => [row.id, row.enrollment_status])).toEqual([[after[0]!.id, 'canceled']]);
    await context.close();
  }, 90_000);

  it('lets a manager enrol two members and put one on the rule’s auto-enrolment list', async () => {
    const [stored] = await storedClasses();
    const { context, page } = await signedIn(owner, 1300, 900);
    await page.goto(`${service.baseUrl}/course-modal?id=${stored!.id}&academyId=${academyId}`);
    await page.getByTestId('course-notes').waitFor();
    await page.getByTestId('course-enroll-members').click();
    await page.getByTestId('class-enroll-select').waitFor();
    for (const member of [sami, lina]) await page.getByTestId(`member-choice-${member.id}`).click();
    await page.getByTestId('enroll-submit').getByText('Enroll 2 members').click();
    await page.getByTestId('course-students').getByText('Lina').waitFor();
    const enrolled = (await api('GET', `/api/classes/${stored!.id}`, undefined, owner.token)).body!
      .data as StoredClass;
    expect(
      enrolled.students
        .filter((s) => s.enrollment_status === 'booked')
        .map((s) => s.id)
        .sort(),
    ).toEqual([sami.id, lina.id].sort());
    await page.screenshot({ path: path.join(SHOTS, 'course-manager-1300.png'), fullPage: true });
    await page.getByTestId('course-more').click();
    await page.getByTestId('course-action-edit').waitFor();
    await page.screenshot({ path: path.join(SHOTS, 'course-manager-actions-1300.png') });
    await page.keyboard.press('Escape');

    await page.goto(`${service.baseUrl}/owner/classes`);
    await page.getByTestId(`rule-auto-enroll-${ruleId}`).first().click();
    await page.getByTestId('auto-enroll').waitFor();
    await page.getByTestId('auto-enroll-manage').click();
    await page.getByTestId('auto-enroll-select').waitFor();
    await page.getByTestId(`member-choice-${lina.id}`).click();
    await page.getByTestId('auto-enroll-save').click();
    await page.getByTestId(`auto-enrolled-${lina.id}`).waitFor();

    // The next class of the rule is stored with him already in it.
    const next = await api(
      'PUT',
      `/api/academies/${academyId}/recurrence-rules/${ruleId}/classes`,
      { class_date: start.next },
      owner.token,
    );
    expect(next.status).toBe(201);
    const students = (next.body!.data as StoredClass).students;
    expect(students.map((s) => [s.id, s.enrollment_status])).toEqual([[lina.id, 'booked']]);
    await context.close();
  }, 90_000);
});

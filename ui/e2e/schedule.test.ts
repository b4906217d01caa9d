import { mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { newEmail } from './support/accounts';
import { approvedAcademy, createAdministrator, dataApi, signIn, signUp } from './support/academy';
import { launchBrowser } from './support/browser';
import { startService, type TestService } from './support/service';
import { answerAnalyticsPrompt, signInInPage } from './support/session';

const PASSWORD = 'Schedule-test1!';
const SHOTS = path.join(tmpdir(), 'dojova-schedule-shots');
const ZONE = 'Europe/Paris';
const TITLE = 'Randori du soir';

let service: TestService;
let browser: Browser;
const api = dataApi(() => service);

interface Person {
  email: string;
  id: number;
  token: string;
}

async function person(tag: string, firstName: string): Promise<Person> {
  const email = newEmail(tag);
  const id = await signUp(service, { email, password: PASSWORD, firstName, lastname: 'Mifune' });
  return { email, id, token: await signIn(service, email, PASSWORD) };
}

/** "yyyy-MM-dd" of an instant on the academy's clock. */
const dayIn = (ms: number) => new Intl.DateTimeFormat('en-CA', { timeZone: ZONE }).format(new Date(ms));

let academyId: number;
let owner: Person;
let student: Person;
let ruleId: number;

/** A browser on Paris time, signed in as `who`, on the home screen. */
async function homePage(who: Person, width: number): Promise<{ context: BrowserContext; page: Page }> {
  const context = await browser.newContext({
    locale: 'en-US',
    timezoneId: ZONE,
    viewport: { width, height: 900 },
  });
  await answerAnalyticsPrompt(context);
  const page = await context.newPage();
  await page.goto(service.baseUrl + '/login');
  await signInInPage(page, who.email, PASSWORD);
  await page.goto(service.baseUrl + '/');
  await page.getByTestId('schedule-tab').waitFor();
  return { context, page };
}

async function showMode(page: Page, mode: 'Day' | 'Week' | 'Month') {
  await page.getByTestId('view-mode').getByText(mode, { exact: true }).click();
  await page.locator(`[data-testid="schedule-tab"][data-mode="${mode.toLowerCase()}"]`).waitFor();
}

async function storedClassesOfRule(): Promise<{ id: number; original_date: string }[]> {
  const { data } = await api<{ id: number; original_date: string }[]>(
    'GET',
    `/api/academies/${academyId}/recurrence-rules/${ruleId}/classes`,
    owner.token,
  );
  return data;
}

beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  service = await startService();
  browser = await launchBrowser();
  owner = await person('owner', 'Odile');
  const adminEmail = newEmail('admin');
  createAdministrator(service, adminEmail, PASSWORD);
  const academy = await approvedAcademy(service, owner.token, await signIn(service, adminEmail, PASSWORD), {
    name: 'Dojo de la Gare',
    website: 'https://dojo-gare.example',
    addresses: [{ name: 'Dojo', place_id: 'MANUAL_1', formatted_address: '2 Rue de la Gare, 75010 Paris' }],
  });
  academyId = academy.id;
  student = await person('student', 'Sami');
  expect((await api('POST', '/api/academies/join', student.token, { code: academy.code })).status).toBe(201);
  expect(
    (await api('PUT', `/api/academies/${academyId}/users/${student.id}/validate`, owner.token)).status,
  ).toBe(200);
  // Every evening at 19:00 Paris time, from a week ago.
  const weekAgo = dayIn(Date.now() - 7 * 86_400_000);
  const offset = new Intl.DateTimeFormat('en-US', { timeZone: ZONE, timeZoneName: 'longOffset' })
    .formatToParts(new Date(`${weekAgo}T12:00:00Z`))
    .find((part) => part.type === 'timeZoneName')!
    .value.replace('GMT', '');
  const rule = await api<{ id: number }>(
    'POST',
    `/api/academies/${academyId}/recurrence-rules`,
    owner.token,
    {
      title: TITLE,
      description: '',
      frequency: 'daily',
      interval: 1,
      start_date: new Date(`${weekAgo}T19:00:00${offset || 'Z'}`).toISOString(),
      duration_min: 90,
      max_capacity: 12,
      until: null,
      count: null,
      professor_id: owner.id,
      address_id: null,
      required_materials: [],
      difficulty: 'all_levels',
      need_subscription: false,
      sport_id: null,
    },
  );
  expect(rule.status).toBe(201);
  ruleId = rule.data.id;
}, 120_000);

afterAll(async () => {
  await browser?.close();
  await service?.stop();
});

describe('the home schedule', () => {
  it('opens on the week for an owner, who teaches', async () => {
    const { context, page } = await homePage(owner, 1300);
    await page.locator('[data-testid="schedule-tab"][data-mode="week"]').waitFor();
    expect(await page.getByTestId('subscription-filter').count()).toBe(0);
    await context.close();
  });

  it('lets a student join an occurrence from its card in the week and find it in his enrolments', async () => {
    const { context, page } = await homePage(student, 1300);
    // A student opens on the day view and may filter by subscription.
    await page.locator('[data-testid="schedule-tab"][data-mode="day"]').waitFor();
    await page.getByTestId('subscription-filter').waitFor();

    // Tomorrow's class; when tomorrow starts a new week, the next week shows it.
    const tomorrow = dayIn(Date.now() + 86_400_000);
    await showMode(page, 'Week');
    const slot = page.locator(`[data-day="${tomorrow}"] [data-testid="week-item"]`);
    if ((await slot.count()) === 0) await page.getByRole('button', { name: 'Next' }).click();
    await slot.first().waitFor();
    await showMode(page, 'Month');
    await page.getByTestId('month-item').first().waitFor();
    // Looking at the schedule stores nothing.
    expect(await storedClassesOfRule()).toEqual([]);

    await showMode(page, 'Week');
    if ((await slot.count()) === 0) await page.getByRole('button', { name: 'Next' }).click();
    await slot.first().click();
    const card = page.getByRole('dialog').getByTestId('class-item');
    expect(await card.getAttribute('data-kind')).toBe('occurrence');
    expect(await card.getAttribute('data-state')).toBe('can_enroll');
    await card.getByTestId('class-join').click();
    await page.getByRole('dialog').getByText('Do you want to join this class?').waitFor();
    await page.getByRole('dialog').getByRole('button', { name: 'Join', exact: true }).click();
    await page.getByText('You are now enrolled in this class.').waitFor();

    // The occurrence became a stored class of that evening, with the student in it.
    const stored = await storedClassesOfRule();
    expect(stored).toHaveLength(1);
    expect(dayIn(Date.parse(stored[0].original_date))).toBe(tomorrow);
    const seen = await api<{ is_enrolled: boolean }>('GET', `/api/classes/${stored[0].id}`, student.token);
    expect(seen.data.is_enrolled).toBe(true);
    // The week now shows the stored class in place of the occurrence, once.
    await page
      .locator(`[data-day="${tomorrow}"] [data-testid="week-item"][data-state="enrolled_as_student"]`)
      .waitFor();
    expect(await slot.count()).toBe(1);

    await page.getByText('Enrollments', { exact: true }).click();
    const section = page.locator(`[data-testid="enrolled-section"][data-day="${tomorrow}"]`);
    await section.getByText(TITLE).waitFor();
    expect(await section.getByTestId('class-item').getAttribute('data-state')).toBe('enrolled_as_student');
    await context.close();
  });

  it.each([1300, 375])('draws the day, week and month at %i px', async (width) => {
    const { context, page } = await homePage(student, width);
    for (const mode of ['Day', 'Week', 'Month'] as const) {
      await showMode(page, mode);
      const item = { Day: 'class-item', Week: 'week-item', Month: 'month-item' }[mode];
      await page.getByTestId(item).first().waitFor();
      await page.screenshot({ path: path.join(SHOTS, `${mode.toLowerCase()}-${width}.png`) });
    }
    await context.close();
  });
});

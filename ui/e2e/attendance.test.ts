import { mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { newEmail } from './support/accounts';
import { approvedAcademy, createAdministrator, openSignedIn, signIn, signUp } from './support/academy';
import { serviceApi } from './support/api';
import { launchBrowser } from './support/browser';
import { startService, type TestService } from './support/service';
import { answerAnalyticsPrompt } from './support/session';

const PASSWORD = 'Attendance-test1!';
const SHOTS = path.join(tmpdir(), 'dojova-attendance-shots');
const TITLE = 'Randori du midi';
const WEEKDAYS = ['SU', 'MO', 'TU', 'WE', 'TH', 'FR', 'SA'];

let service: TestService;
let browser: Browser;
const api = serviceApi(() => service);

interface Person {
  email: string;
  id: number;
  token: string;
}

async function person(tag: string, firstName: string, lastname: string): Promise<Person> {
  const email = newEmail(tag);
  const id = await signUp(service, {
    email,
    password: PASSWORD,
    firstName,
    lastname,
    birthday: '1992-05-04',
    beltColor: 'Blue',
    gender: 'male',
  });
  return { email, id, token: await signIn(service, email, PASSWORD) };
}

interface Dojo {
  academyId: number;
  owner: Person;
  students: Person[];
  classId: number;
}

/** An academy with three validated students, all booked on a class that started ten minutes ago. */
async function dojo(): Promise<Dojo> {
  const owner = await person('owner', 'Olga', 'Sensei');
  const adminEmail = newEmail('admin');
  createAdministrator(service, adminEmail, PASSWORD);
  const academy = await approvedAcademy(service, owner.token, await signIn(service, adminEmail, PASSWORD), {
    name: 'Dojo du Midi',
    website: 'https://dojo-midi.example',
    addresses: [
      { name: 'Tatami', place_id: 'MANUAL_1', formatted_address: '2 Rue du Midi, Brest', is_primary: true },
    ],
  });
  const students = [
    await person('s1', 'Anna', 'Arm'),
    await person('s2', 'Bruno', 'Bow'),
    await person('s3', 'Chloe', 'Choke'),
  ];
  for (const student of students) {
    expect((await api('POST', '/api/academies/join', { code: academy.code }, student.token)).status).toBe(
      201,
    );
    const validated = await api(
      'PUT',
      `/api/academies/${academy.id}/users/${student.id}/validate`,
      undefined,
      owner.token,
    );
    expect(validated.status).toBe(200);
  }
  const start = new Date(Date.now() - 10 * 60_000);
  start.setSeconds(0, 0);
  const rule = await api(
    'POST',
    `/api/academies/${academy.id}/recurrence-rules`,
    {
      title: TITLE,
      description: '',
      frequency: 'weekly',
      interval: 1,
      start_date: start.toISOString(),
      by_day: [WEEKDAYS[start.getDay()]],
      duration_min: 90,
      max_capacity: null,
      until: null,
      count: null,
      professor_id: owner.id,
      address_id: null,
      required_materials: [],
      difficulty: null,
      need_subscription: false,
      sport_id: null,
    },
    owner.token,
  );
  expect(rule.status).toBeLessThan(300);
  const ruleId = rule.body!.data.id as number;
  for (const student of students) {
    const joined = await api(
      'POST',
      `/api/academies/${academy.id}/recurrence-rules/${ruleId}/classes/join`,
      { class_date: start.toISOString(), recurrence_id: ruleId },
      student.token,
    );
    expect(joined.status).toBeLessThan(300);
  }
  const from = new Date(start.getTime() - 86_400_000).toISOString();
  const to = new Date(start.getTime() + 86_400_000).toISOString();
  const listed = await api(
    'GET',
    `/api/academies/${academy.id}/classes?start_date=${encodeURIComponent(from)}&end_date=${encodeURIComponent(to)}`,
    undefined,
    owner.token,
  );
  const stored = (listed.body!.data as { id: number; title: string }[]).find((cls) => cls.title === TITLE);
  expect(stored).toBeDefined();
  return { academyId: academy.id, owner, students, classId: stored!.id };
}

let d: Dojo;

beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  service = await startService();
  browser = await launchBrowser();
  d = await dojo();
}, 180_000);

afterAll(async () => {
  await browser?.close();
  await service?.stop();
});

const open = (who: Person, width = 1300, height = 900) =>
  openSignedIn(browser, service, who.email, PASSWORD, { width, height });

async function shoot(page: Page, name: string) {
  await page.screenshot({ path: path.join(SHOTS, `${name}.png`), fullPage: true });
}

describe('the attendance sheet', () => {
  it('lists the booked members by name, with counters, at wide and narrow widths', async () => {
    for (const [width, height] of [
      [1300, 900],
      [375, 800],
    ] as const) {
      const { context, page } = await open(d.owner, width, height);
      await page.goto(`${service.baseUrl}/attendance-modal?classId=${d.classId}&academyId=${d.academyId}`);
      const sheet = page.getByTestId('attendance-sheet');
      await sheet.waitFor();
      const rows = sheet.locator('[data-testid^="attendance-row-"]');
      await expect(rows.allInnerTexts()).resolves.toEqual([
        expect.stringContaining('Anna Arm'),
        expect.stringContaining('Bruno Bow'),
        expect.stringContaining('Chloe Choke'),
      ]);
      await expect(page.getByTestId('attendance-count-total').innerText()).resolves.toContain('3');
      // Nothing marked yet: saving is not offered.
      await expect(page.getByTestId('attendance-save').isDisabled()).resolves.toBe(true);
      await page
        .getByTestId(`attendance-row-${d.students[2].id}`)
        .getByTestId('attendance-mark-late')
        .click();
      await expect(page.getByTestId('attendance-count-late').innerText()).resolves.toContain('1');
      await shoot(page, `sheet-${width}`);
      await context.close();
    }
  });

  it('takes in a member who came without booking', async () => {
    const { context, page } = await open(d.owner);
    await page.goto(`${service.baseUrl}/attendance-modal?classId=${d.classId}&academyId=${d.academyId}`);
    await page.getByTestId('attendance-sheet').waitFor();
    await page.getByPlaceholder('Search a student').fill('Olga');
    await page.getByTestId(`attendance-add-${d.owner.id}`).click();
    const row = page.getByTestId(`attendance-row-${d.owner.id}`);
    await row.getByTestId('attendance-mark-attended').click();
    await row.getByText('Present').waitFor();
    await expect(page.getByTestId('attendance-count-total').innerText()).resolves.toContain('4');
    await context.close();
  });
});

describe('the validation link', () => {
  it('brings a signed-out member back to it after signing in, and shows a refusal for a forged code', async () => {
    const context = await browser.newContext({ locale: 'en-US', viewport: { width: 1300, height: 900 } });
    await context.addInitScript(() =>
      localStorage.setItem(
        'kora-onboarding-storage',
        JSON.stringify({ state: { hasEverLoggedIn: true }, version: 0 }),
      ),
    );
    await answerAnalyticsPrompt(context);
    const page = await context.newPage();
    const forged = 'Z'.repeat(43);
    await page.goto(`${service.baseUrl}/validate-attendance?token=${forged}`);
    await page.waitForURL(/\/login/);
    await page.getByLabel('Email').fill(d.students[0].email);
    await page.locator('input[name=password]').fill(PASSWORD);
    await page.getByRole('button', { name: 'Log in' }).click();
    await page.getByTestId('validate-error').getByText('Validation failed').waitFor();
    expect(page.url()).toContain(`/validate-attendance?token=${forged}`);
    await context.close();
  });

  it('is opened from a pasted link of any host, and a text that is no code is refused on the spot', async () => {
    const { context, page } = await open(d.students[1]);
    await page.goto(`${service.baseUrl}/qr-attendance-scan`);
    await page.getByText('QR scanner is not available on the web version.').waitFor();
    const requests: string[] = [];
    page.on('request', (request) => requests.push(request.url()));
    await page.getByTestId('qr-scan-input').fill('Y'.repeat(42));
    await page.getByTestId('qr-scan-submit').click();
    await page.getByText('This is not a valid attendance code.').waitFor();
    expect(requests.filter((url) => url.includes('/attendance/validate'))).toEqual([]);

    const token = 'Y'.repeat(44);
    await page.getByTestId('qr-scan-input').fill(`https://elsewhere.example/scan?token=${token}`);
    await page.getByTestId('qr-scan-submit').click();
    await page.waitForURL(new RegExp(`/validate-attendance\\?token=${token}`));
    await page.getByTestId('validate-error').waitFor();
    await context.close();
  });
});

describe('attendance statistics', () => {
  it('names whose figures they are, for oneself and for a manager looking at a member', async () => {
    for (const [width, height] of [
      [1300, 900],
      [375, 800],
    ] as const) {
      const { context, page } = await open(d.students[2], width, height);
      await page.goto(`${service.baseUrl}/attendance-stats/${d.students[2].id}`);
      await page.getByText('My Statistics').waitFor();
      await page.getByTestId('attendance-section-summary').waitFor();
      await shoot(page, `stats-${width}`);
      await context.close();
    }
    const { context, page } = await open(d.owner);
    await page.goto(`${service.baseUrl}/attendance-stats/${d.students[2].id}`);
    await page.getByText("Chloe Choke's Statistics").waitFor();
    await context.close();
  });
});

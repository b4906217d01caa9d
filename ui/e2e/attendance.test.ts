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
      await page.getByTestId('attendance-chart-weekly').locator('.recharts-surface').waitFor();
      await shoot(page, `stats-${width}`);
      await context.close();
    }
    const { context, page } = await open(d.owner);
    await page.goto(`${service.baseUrl}/attendance-stats/${d.students[2].id}`);
    await page.getByText("Chloe Choke's Statistics").waitFor();
    await context.close();
  });
});

describe('taking attendance with a QR code', () => {
  it('counts two scans live on the display, the sheet marks a third, and the student sees the class in his chart', async () => {
    const { context: display, page } = await open(d.owner);
    await page.goto(
      `${service.baseUrl}/qr-attendance-display?classId=${d.classId}&classTitle=${encodeURIComponent(TITLE)}`,
    );
    await page.getByTestId('qr-generate').click();
    const count = page.getByTestId('qr-scan-count');
    await page.locator('[data-testid="qr-scan-count"][data-live="connected"]').waitFor();
    await expect(count.innerText()).resolves.toBe('0');
    const qrText = (await page.getByTestId('qr-image').getAttribute('data-qr-text'))!;
    const token = new URL(qrText).searchParams.get('token')!;
    expect(token).toMatch(/^[A-Za-z0-9_-]{43,44}$/);
    await expect(page.getByTestId('qr-countdown').innerText()).resolves.toMatch(/^\d+:\d\d$/);

    for (const [index, student] of d.students.slice(0, 2).entries()) {
      const { context, page: phone } = await open(student, 375, 800);
      await phone.goto(`${service.baseUrl}/validate-attendance?token=${token}`);
      await phone.getByTestId('validate-success').waitFor();
      // The display learns of the scan over the channel: no reload, no token query in between.
      await page.waitForFunction(
        (expected) => document.querySelector('[data-testid="qr-scan-count"]')?.textContent === expected,
        String(index + 1),
      );
      await context.close();
    }
    await shoot(page, 'display-1300');
    const narrow = await open(d.owner, 375, 800);
    await narrow.page.goto(`${service.baseUrl}/qr-attendance-display?classId=${d.classId}`);
    await narrow.page.getByTestId('qr-active').waitFor();
    await shoot(narrow.page, 'display-375');
    await narrow.context.close();

    // Leaving with the code still valid asks first; keeping it leaves it active on the service.
    await page.keyboard.press('Escape');
    await page.getByRole('button', { name: 'Keep active' }).click();
    await page.getByTestId('qr-active').waitFor({ state: 'detached' });
    const active = await api(
      'GET',
      `/api/classes/${d.classId}/attendance/qr-token`,
      undefined,
      d.owner.token,
    );
    expect(active.body!.data.has_active_token).toBe(true);
    await display.close();

    const { context: sheetContext, page: sheet } = await open(d.owner);
    await sheet.goto(`${service.baseUrl}/attendance-modal?classId=${d.classId}&academyId=${d.academyId}`);
    for (const student of d.students.slice(0, 2))
      await sheet.getByTestId(`attendance-row-${student.id}`).getByText('Present').waitFor();
    await sheet
      .getByTestId(`attendance-row-${d.students[2].id}`)
      .getByTestId('attendance-mark-attended')
      .click();
    await sheet.getByTestId('attendance-save').click();
    await sheet.getByText('Attendance has been saved successfully.').waitFor();
    await sheetContext.close();
    const cls = await api('GET', `/api/classes/${d.classId}`, undefined, d.owner.token);
    const statuses = (cls.body!.data.student_classes as { user_id: number; status: string }[]).map((row) => [
      row.user_id,
      row.status,
    ]);
    expect(statuses.sort()).toEqual(d.students.map((student) => [student.id, 'attended']).sort());

    const { context: own, page: hub } = await open(d.students[0]);
    await hub.goto(`${service.baseUrl}/profil`);
    await hub.getByTestId('training-statistics-details').click();
    await hub.getByTestId('attendance-chart-weekly').locator('.recharts-area-area').waitFor();
    await hub.getByTestId('attendance-summary-classes').getByText('1').waitFor();
    // This week's class is the current streak, whatever weeks of the year are still to come.
    await hub.getByTestId('attendance-streak-current').getByText('1 week').waitFor();
    await shoot(hub, 'stats-with-class-1300');
    await own.close();
  }, 180_000);
});

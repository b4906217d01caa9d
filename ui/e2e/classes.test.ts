import { execFileSync } from 'node:child_process';
import { mkdirSync, readdirSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { newEmail } from './support/accounts';
import { signIn, signUp as signUpAccount } from './support/academy';
import { serviceApi } from './support/api';
import { launchBrowser } from './support/browser';
import { serviceBinary, startService, type TestService } from './support/service';
import { answerAnalyticsPrompt, signInInPage } from './support/session';

const PASSWORD = 'Classes-test1!';
const SHOTS = path.join(tmpdir(), 'dojova-classes-shots');
const TITLE = 'Judo adultes';

let service: TestService;
let browser: Browser;
const api = serviceApi(() => service);

async function signUp(tag: string, firstName: string) {
  const email = newEmail(tag);
  const id = await signUpAccount(service, {
    email,
    password: PASSWORD,
    firstName,
    lastname: 'Kano',
    birthday: '1990-03-01',
    beltColor: 'Blue',
    gender: 'female',
  });
  return { email, id };
}

const token = (email: string) => signIn(service, email, PASSWORD);

interface Club {
  id: number;
  owner: { email: string; id: number };
  ownerToken: string;
  student: { email: string; id: number };
  studentToken: string;
}

/** An approved academy in Brest with one validated student. */
async function club(): Promise<Club> {
  const owner = await signUp('owner', 'Odile');
  const ownerToken = await token(owner.email);
  const draft = await api(
    'POST',
    '/api/academies/draft',
    {
      name: 'Judo Club du Port',
      size: '10-50',
      website: 'https://judo-port.example',
      addresses: [
        {
          name: 'Dojo',
          place_id: 'MANUAL_1',
          formatted_address: '1 Rue du Port, 29200 Brest',
          is_primary: true,
        },
      ],
    },
    ownerToken,
  );
  expect(draft.status).toBe(201);
  const id = draft.body!.data.id as number;
  const adminEmail = newEmail('admin');
  execFileSync(
    serviceBinary,
    ['admin', 'create', '--data-dir', service.dataDir, '--email', adminEmail, '--password', PASSWORD],
    { stdio: 'ignore' },
  );
  expect(
    (await api('POST', `/api/academies/draft/${id}/validate`, undefined, await token(adminEmail))).status,
  ).toBe(200);
  const code = (await api('GET', `/api/academies/${id}`, undefined, ownerToken)).body!.data
    .join_code as string;
  const student = await signUp('student', 'Sami');
  const studentToken = await token(student.email);
  expect((await api('POST', '/api/academies/join', { code }, studentToken)).status).toBe(201);
  expect(
    (await api('PUT', `/api/academies/${id}/users/${student.id}/validate`, undefined, ownerToken)).status,
  ).toBe(200);
  return { id, owner, ownerToken, student, studentToken };
}

/** The owner, in French, on Paris time, signed in on the service's own origin. */
async function ownerPage(width: number, height: number): Promise<{ context: BrowserContext; page: Page }> {
  const context = await browser.newContext({
    locale: 'fr-FR',
    timezoneId: 'Europe/Paris',
    viewport: { width, height },
  });
  await answerAnalyticsPrompt(context);
  const page = await context.newPage();
  await page.goto(service.baseUrl + '/login');
  await signInInPage(page, c.owner.email, PASSWORD);
  return { context, page };
}

/** Mails written to `to` so far, as text. */
function mailsTo(to: string): string[] {
  const dir = path.join(service.dataDir, 'outbox');
  let files: string[] = [];
  try {
    files = readdirSync(dir).filter((name) => name.endsWith('.eml'));
  } catch {
    return [];
  }
  return files
    .map((file) => readFileSync(path.join(dir, file), 'utf8').replace(/=\r?\n/g, ''))
    .filter((text) => new RegExp(`^To: .*${to.replace(/[.+]/g, '\\$&')}`, 'mi').test(text));
}

/** Local days of the first Monday at least a week away, and of that week's Tuesday and Wednesday. */
function nextWeek() {
  const day = new Date();
  day.setDate(day.getDate() + 7 + ((8 - day.getDay()) % 7));
  const text = (offset: number) => {
    const d = new Date(day.getFullYear(), day.getMonth(), day.getDate() + offset);
    return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
  };
  return { monday: text(0), tuesday: text(1), wednesday: text(2) };
}

let c: Club;

beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  service = await startService();
  browser = await launchBrowser();
  c = await club();
}, 120_000);

afterAll(async () => {
  await browser?.close();
  await service?.stop();
});

describe('an owner builds a timetable from a weekly rule', () => {
  it('creates it, moves one class, cancels another, and sees the moved class once', async () => {
    const { monday, tuesday, wednesday } = nextWeek();
    const { context, page } = await ownerPage(1300, 900);
    await page.goto(service.baseUrl + '/owner/classes');
    await page.getByText('Aucune règle de récurrence').waitFor();

    await page.getByTestId('new-class').click();
    await page.getByTestId('rule-title').fill(TITLE);
    await page.getByTestId('rule-start').fill(`${monday}T19:00`);
    for (const day of ['MO', 'WE', 'FR']) await page.getByTestId(`rule-day-${day}`).click();
    await page
      .getByTestId('rule-pattern')
      .getByText('Toutes les semaines les lundi, mercredi et vendredi')
      .waitFor();
    // The preview shows the rule's classes of that month, and nothing on the other days.
    for (const day of [monday, wednesday]) await page.getByTestId(`rule-preview-day-${day}`).waitFor();
    expect(await page.getByTestId(`rule-preview-day-${tuesday}`).count()).toBe(0);
    await page.getByTestId('rule-end-mode').getByText('Jamais').click();
    await page.screenshot({ path: path.join(SHOTS, 'rule-form-1300.png'), fullPage: true });
    await page.getByTestId('rule-submit').click();

    await page.getByTestId('rules-table').getByText(TITLE).waitFor();
    const rules = await api('GET', `/api/academies/${c.id}/recurrence-rules`, undefined, c.ownerToken);
    const rule = (rules.body!.data as { id: number; by_day: unknown; title: string }[])[0]!;
    expect(rule.title).toBe(TITLE);
    await page.getByTestId(`owner-class-rule_${rule.id}_${monday}`).waitFor();
    await page.screenshot({ path: path.join(SHOTS, 'owner-classes-1300.png'), fullPage: true });

    // A student books the Wednesday class: it is stored with him enrolled.
    const wednesdayStart = await page.evaluate((day) => new Date(`${day}T19:00:00`).toISOString(), wednesday);
    const joined = await api(
      'POST',
      `/api/academies/${c.id}/recurrence-rules/${rule.id}/classes/join`,
      { class_date: wednesdayStart, recurrence_id: rule.id },
      c.studentToken,
    );
    expect(joined.status).toBeLessThan(300);

    // Monday's class is stored when the owner opens it, then moved to Tuesday.
    await page.getByTestId(`owner-class-rule_${rule.id}_${monday}`).click();
    await page.getByTestId('owner-class-detail').waitFor();
    const movedId = Number(/\/owner\/classes\/(\d+)/.exec(page.url())![1]);
    await page.getByTestId('class-edit').click();
    await page.getByTestId('class-date').fill(`${tuesday}T19:00`);
    await page.getByTestId('class-move-info').waitFor();
    await page.getByTestId('class-reset-date').waitFor();
    // The place picker opens over the form, which keeps what was typed while it was open.
    await page.getByTestId('class-title').fill(`${TITLE} (moved)`);
    await page.getByTestId('class-address').click();
    await page.getByRole('dialog').getByText('Dojo', { exact: true }).click();
    await page.getByTestId('class-address').getByText('Dojo').waitFor();
    expect(await page.getByTestId('class-title').inputValue()).toBe(`${TITLE} (moved)`);
    expect(await page.getByTestId('class-date').inputValue()).toBe(`${tuesday}T19:00`);
    await page.getByTestId('class-save').click();
    await page.getByRole('dialog').getByRole('button', { name: 'OK' }).click();
    await page.getByTestId('class-moved-banner').waitFor();
    const moved = (await api('GET', `/api/classes/${movedId}`, undefined, c.ownerToken)).body!.data;
    expect(moved.status).toBe('moved');
    expect(moved.title).toBe(`${TITLE} (moved)`);

    // The Wednesday class is canceled; its student is told by e-mail.
    expect(mailsTo(c.student.email).filter((mail) => mail.includes(TITLE))).toHaveLength(0);
    await page.goto(service.baseUrl + '/owner/classes');
    const stored = await api(
      'GET',
      `/api/academies/${c.id}/recurrence-rules/${rule.id}/classes`,
      undefined,
      c.ownerToken,
    );
    const booked = (stored.body!.data as { id: number; original_date: string }[]).find(
      (cls) => Date.parse(cls.original_date) === Date.parse(wednesdayStart),
    )!;
    await page.getByTestId(`owner-class-class_${booked.id}`).click();
    await page.getByTestId('class-cancel').click();
    await page.getByRole('dialog').getByRole('button', { name: 'Annuler le cours', exact: true }).click();
    await page.getByText('Cours annulé').waitFor();
    expect((await api('GET', `/api/classes/${booked.id}`, undefined, c.ownerToken)).body!.data.status).toBe(
      'canceled',
    );
    await expect
      .poll(() => mailsTo(c.student.email).filter((mail) => mail.includes(TITLE)).length, { timeout: 5000 })
      .toBe(1);

    // The list: the moved class once, on Tuesday; Monday has nothing left of the rule.
    await page.goto(service.baseUrl + '/owner/classes');
    const movedRow = page.getByTestId(`owner-class-class_${movedId}`);
    await movedRow.waitFor();
    expect(await movedRow.count()).toBe(1);
    expect(await movedRow.getAttribute('data-day')).toBe(tuesday);
    expect(await page.getByTestId(`owner-class-rule_${rule.id}_${monday}`).count()).toBe(0);
    expect(await page.locator(`[data-testid^="owner-class-"][data-day="${monday}"]`).count()).toBe(0);
    await page.getByText('Annulés (1)', { exact: true }).waitFor();
    await page.getByText('Déplacés (1)', { exact: true }).waitFor();
    await page.screenshot({ path: path.join(SHOTS, 'owner-classes-after-1300.png'), fullPage: true });
    await context.close();
  }, 120_000);

  it('shows the rules and the rule form on a phone', async () => {
    const { context, page } = await ownerPage(375, 812);
    await page.goto(service.baseUrl + '/owner/classes');
    await page.getByText(TITLE).first().waitFor();
    await page.screenshot({ path: path.join(SHOTS, 'owner-classes-375.png'), fullPage: true });
    await page.getByTestId('new-class').click();
    await page.getByTestId('rule-title').fill('Randori');
    await page.getByTestId('rule-day-TU').click();
    await page.getByTestId('rule-pattern').waitFor();
    await page.screenshot({ path: path.join(SHOTS, 'rule-form-375.png'), fullPage: true });
    // The place picker opens over the rule form, which keeps what was typed, and takes the place.
    await page.getByTestId('rule-address').click();
    await page.getByRole('dialog').last().getByText('Dojo', { exact: true }).click();
    await page.getByTestId('rule-address').getByText('Dojo').waitFor();
    expect(await page.getByTestId('rule-title').inputValue()).toBe('Randori');
    expect(await page.getByTestId('rule-day-TU').getAttribute('aria-pressed')).toBe('true');
    await context.close();
  }, 60_000);
});

import { mkdirSync, readdirSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { newEmail } from './support/accounts';
import { approvedAcademy, createAdministrator } from './support/academy';
import { outboxLink } from './support/outbox';
import { serviceApi } from './support/api';
import { launchBrowser } from './support/browser';
import { startService, type TestService } from './support/service';
import { answerAnalyticsPrompt } from './support/session';

const PASSWORD = 'Members-test1!';
const SHOTS = path.join(tmpdir(), 'dojova-members-shots');

let service: TestService;
let browser: Browser;
const api = serviceApi(() => service);

async function signUp(tag: string, firstName: string, beltColor: string) {
  const email = newEmail(tag);
  const created = await api('POST', '/api/auth/signup', {
    firstName,
    lastname: 'Tanaka',
    email,
    password: PASSWORD,
    birthday: '1995-06-01',
    beltColor,
    gender: 'male',
    category: 'student',
  });
  expect(created.status).toBe(201);
  return { email, id: created.body!.data.id as number };
}

async function token(email: string): Promise<string> {
  const answer = await api('POST', '/api/auth/login', { login: email, password: PASSWORD });
  expect(answer.status).toBe(200);
  return answer.body!.data.access_token as string;
}

/** The 6-digit code of the newest mail to `to` that carries one. */
async function outboxCode(to: string): Promise<string> {
  const dir = path.join(service.dataDir, 'outbox');
  const deadline = Date.now() + 5000;
  for (;;) {
    let found = '';
    for (const file of readdirSync(dir)
      .filter((name) => name.endsWith('.eml'))
      .sort()) {
      const text = readFileSync(path.join(dir, file), 'utf8');
      if (!text.includes(`To: ${to}`)) continue;
      const match = /(?:^|\D)(\d{6})(?:\D|$)/m.exec(text.slice(text.indexOf('\r\n\r\n')));
      if (match) found = match[1]!;
    }
    if (found) return found;
    if (Date.now() > deadline) throw new Error(`no code was e-mailed to ${to}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

interface Club {
  id: number;
  code: string;
  owner: { email: string; id: number };
  ownerToken: string;
}

/** An academy approved by an administrator, with the members the roster tests need. */
async function club(): Promise<Club> {
  const owner = await signUp('owner', 'Olga', 'Black');
  const ownerToken = await token(owner.email);
  const adminEmail = newEmail('admin');
  createAdministrator(service, adminEmail, PASSWORD);
  const { id, code } = await approvedAcademy(service, ownerToken, await token(adminEmail), {
    name: 'Riverside Grappling',
    website: 'https://riverside.example',
    addresses: [
      {
        name: 'Dojo',
        place_id: 'MANUAL_1',
        formatted_address: '1 Rue du Port, 29200 Brest',
        is_primary: true,
      },
    ],
  });
  return { id, code, owner, ownerToken };
}

/** Joins by code; `then` runs the owner's transitions on the new membership. */
async function member(c: Club, firstName: string, belt: string, then: string[]) {
  const who = await signUp(firstName.toLowerCase(), firstName, belt);
  expect((await api('POST', '/api/academies/join', { code: c.code }, await token(who.email))).status).toBe(
    201,
  );
  for (const op of then)
    expect(
      (await api('PUT', `/api/academies/${c.id}/users/${who.id}/${op}`, undefined, c.ownerToken)).status,
    ).toBe(200);
  return who;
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

const statusIn = async (c: Club, userId: number) => {
  const list = await api('GET', `/api/academies/${c.id}/users?limit=1000`, undefined, c.ownerToken);
  const entry = (list.body!.data as { id: number; user_roles: { status: string }[] }[]).find(
    (u) => u.id === userId,
  );
  return entry?.user_roles[0]?.status;
};

let c: Club;
let pending: { email: string; id: number };
let purple: { email: string; id: number };
let ana: { email: string; id: number };

beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  service = await startService();
  browser = await launchBrowser();
  c = await club();
  pending = await member(c, 'Pedro', 'Blue', []);
  purple = await member(c, 'Vera', 'Purple', ['validate']);
  await member(c, 'Bruno', 'Blue', ['validate', 'block']);
  ana = await member(c, 'Ana', 'Blue', ['validate']);
}, 120_000);

afterAll(async () => {
  await browser?.close();
  await service?.stop();
});

describe('the owner runs his roster', () => {
  it('filters by status and belt, then validates a pending member from "Actions required"', async () => {
    const { context, page } = await signedIn(c.owner.email, 1300, 900);
    await page.goto(service.baseUrl + '/owner');
    const action = page.getByTestId('owner-action-pendingApproval');
    await action.waitFor();
    expect(await action.textContent()).toContain('1 member waiting');

    await page.getByTestId('owner-menu-users').click();
    await page.getByTestId('member-list').waitFor();
    await page.getByText('5 users').waitFor();
    await page.getByTestId('filter-button').click();
    await page.getByTestId('user-filters').waitFor();
    await page.getByTestId('status-validated').dispatchEvent('click');
    await page.getByTestId('belt-Purple').dispatchEvent('click');
    await page.getByText('Belt (1)').waitFor();
    await page.screenshot({ path: path.join(SHOTS, 'filters-1300.png') });
    await page.getByTestId('apply-filters').click();
    await page.getByTestId('user-filters').waitFor({ state: 'detached' });
    await page.getByText('1 user', { exact: true }).waitFor();
    expect(await page.getByTestId('filter-count').textContent()).toBe('2');
    await page.getByTestId(`member-${purple.id}`).waitFor();
    await page.getByTestId('users-table').waitFor();
    await page.screenshot({ path: path.join(SHOTS, 'roster-1300.png'), fullPage: true });
    // Removing the belt chip widens the list back to every validated member.
    await page.getByTestId('filter-chips').getByRole('button', { name: 'Purple' }).click();
    await page.getByText('3 users').waitFor(); // the owner, Vera and Ana

    await page.goto(service.baseUrl + '/owner');
    await page.getByTestId('owner-action-pendingApproval').click();
    await page.getByRole('heading', { name: 'Membership validation' }).waitFor();
    const row = page.getByTestId(`member-${pending.id}`);
    await row.getByTestId('row-actions').click();
    await page.getByTestId('action-validate').click();
    await page.getByRole('dialog').getByRole('button', { name: 'Validate', exact: true }).click();
    await page.getByText('Pedro has been successfully validated.').waitFor();
    expect(await statusIn(c, pending.id)).toBe('validated');
    await context.close();
  }, 90_000);

  it('shows the roster on a phone', async () => {
    const { context, page } = await signedIn(c.owner.email, 375, 812);
    await page.goto(service.baseUrl + '/owner');
    await page.getByTestId('owner-menu').waitFor();
    await page.getByTestId('owner-menu-users').click();
    await page.getByTestId('member-list').waitFor();
    await page.screenshot({ path: path.join(SHOTS, 'roster-375.png'), fullPage: true });
    await page.getByTestId('filter-button').click();
    await page.getByTestId('user-filters').waitFor();
    // U9 then Adult brings in everything between; a reversed precise range is refused.
    await page.getByTestId('age-u9').dispatchEvent('click');
    await page.getByTestId('age-adult').dispatchEvent('click');
    expect(await page.getByTestId('age-u15').isChecked()).toBe(true);
    await page.screenshot({ path: path.join(SHOTS, 'filters-375.png'), fullPage: true });
    await page.getByTestId('birth-year-start').fill('2010');
    await page.getByRole('option', { name: '2010', exact: true }).click();
    expect(await page.getByTestId('age-u15').isChecked()).toBe(false);
    await page.getByTestId('birth-year-end').fill('2001');
    await page.getByRole('option', { name: '2001', exact: true }).click();
    await page.getByTestId('reversed-range').waitFor();
    expect(await page.getByTestId('apply-filters').isDisabled()).toBe(true);
    await context.close();
  }, 60_000);
});

describe('the owner acts on one member', () => {
  it("changes a member's role from the roster, and cannot change the main owner's", async () => {
    const { context, page } = await signedIn(c.owner.email, 1300, 900);
    await page.goto(service.baseUrl + '/owner/users');
    await page.getByTestId('users-table').waitFor();
    await page.getByTestId(`member-${c.owner.id}`).getByTestId('row-actions').click();
    await page.getByTestId('action-changeRole').click();
    await page.getByTestId('owner-role-fixed').waitFor();
    expect(await page.getByTestId('role-confirm').count()).toBe(0);
    await page.keyboard.press('Escape');
    await page.getByTestId('role-selector').waitFor({ state: 'detached' });

    await page.getByTestId(`member-${purple.id}`).getByTestId('row-actions').click();
    await page.getByTestId('action-changeRole').click();
    await page.getByText('Select the new role for this user').waitFor();
    expect(await page.getByTestId('role-confirm').isDisabled()).toBe(true);
    await page.getByTestId('role-professor').dispatchEvent('click');
    await page.getByTestId('role-confirm').click();
    await page.getByTestId('role-selector').waitFor({ state: 'detached' });
    const roles = await api('GET', `/api/users/${purple.id}`, undefined, c.ownerToken);
    expect(
      (roles.body!.data.user_roles as { academy_id: number; role: string }[]).find(
        (r) => r.academy_id === c.id,
      )?.role,
    ).toBe('professor');
    await context.close();
  }, 60_000);

  it('makes a student professor, then excludes her, each after confirming on her profile', async () => {
    const { context, page } = await signedIn(c.owner.email, 1300, 900);
    const roleIn = async () => {
      const me = await api('GET', `/api/users/${ana.id}`, undefined, c.ownerToken);
      return (me.body!.data.user_roles as { academy_id: number; role: string }[]).find(
        (r) => r.academy_id === c.id,
      )?.role;
    };
    await page.goto(service.baseUrl + `/profile/${ana.id}`);
    await page.getByTestId('member-promote').click();
    await page.getByRole('dialog').getByRole('button', { name: 'Confirm', exact: true }).click();
    await page.getByTestId('member-demote').waitFor();
    expect(await roleIn()).toBe('professor');

    await page.getByTestId('member-exclude').click();
    await page.getByRole('dialog').getByRole('button', { name: 'Continue', exact: true }).click();
    await page.getByText('Are you sure you want to exclude Ana Tanaka from the academy?').waitFor();
    await page.getByRole('dialog').getByRole('button', { name: 'Yes, exclude', exact: true }).click();
    await page.getByText('Ana Tanaka has been excluded from the academy.').waitFor();
    expect(await statusIn(c, ana.id)).toBeUndefined();
    await context.close();
  }, 60_000);

  it('lists inactive members over the chosen period from the management menu', async () => {
    const { context, page } = await signedIn(c.owner.email, 1300, 900);
    await page.goto(service.baseUrl + '/owner');
    await page.getByTestId('owner-menu-inactiveUsers').click();
    await page.getByRole('heading', { name: 'Inactive members' }).waitFor();
    // Everybody joined today: nobody has been away for a whole period yet.
    await page.getByText('No inactive members').waitFor();
    await page.getByTestId('inactive-days-7').dispatchEvent('click');
    expect(await page.getByTestId('inactive-days-7').isChecked()).toBe(true);
    expect(await page.getByTestId('inactive-count').textContent()).toBe('0 inactive members');
    await context.close();
  }, 60_000);
});

/** A landscape test picture drawn by the browser. */
async function testPicture(page: Page): Promise<Buffer> {
  const dataUrl = await page.evaluate(() => {
    const canvas = document.createElement('canvas');
    canvas.width = 600;
    canvas.height = 400;
    const context = canvas.getContext('2d')!;
    context.fillStyle = '#0a7d2c';
    context.fillRect(0, 0, 600, 400);
    return canvas.toDataURL('image/png');
  });
  return Buffer.from(dataUrl.split(',')[1]!, 'base64');
}

describe('a managed child', () => {
  it('is created with a photo and handed over to the holder of an address', async () => {
    const { context, page } = await signedIn(c.owner.email, 1300, 900);
    await page.goto(service.baseUrl + '/owner/users');
    await page.getByTestId('new-member').click();
    await page.getByTestId('managed-form').waitFor();
    await page.getByTestId('managed-save').click();
    await page.getByText('First name is required').waitFor();
    await page.getByTestId('managed-firstName').fill('Lina');
    await page.getByTestId('managed-lastName').fill('Tanaka');
    await page.getByTestId('managed-birthday').fill('2016-04-03');

    // The photo is picked and cropped before the child exists, and sent once he does.
    const picture = await testPicture(page);
    const [chooser] = await Promise.all([
      page.waitForEvent('filechooser'),
      page.getByTestId('pending-photo').click(),
    ]);
    await chooser.setFiles({ name: 'lina.png', mimeType: 'image/png', buffer: picture });
    await page.waitForURL('**/image-cropper');
    await expect.poll(() => page.getByRole('button', { name: 'Confirm' }).isEnabled()).toBe(true);
    await page.getByRole('button', { name: 'Confirm' }).click();
    // The form kept what was typed while the cropper was open.
    await page.getByTestId('pending-photo-image').locator('img').waitFor();
    expect(await page.getByTestId('managed-firstName').inputValue()).toBe('Lina');
    await page.getByTestId('managed-save').click();
    await page.getByText('Member has been successfully created.').waitFor({ timeout: 20_000 });
    await page.getByRole('dialog').getByRole('button', { name: 'OK', exact: true }).click();
    await page.getByTestId('managed-form').waitFor({ state: 'detached' });

    const children = await api(
      'GET',
      `/api/academies/${c.id}/users?limit=1000&q=Lina`,
      undefined,
      c.ownerToken,
    );
    const lina = (children.body!.data as { id: number; profilePictureUrl: string | null }[])[0]!;
    expect(lina.profilePictureUrl).toBeTruthy();
    const childId = lina.id;
    // The roster shows her with the stored photo.
    const row = page.getByTestId(`member-${childId}`);
    await expect
      .poll(() => row.locator('img').first().getAttribute('src'), { timeout: 20_000 })
      .toBe(lina.profilePictureUrl);

    await row.getByText('Lina Tanaka').click();
    await page.getByTestId('managed-card').waitFor();

    // The hand-over: a taken address is refused, a free one gets the activation mail.
    await page.getByTestId('managed-transfer').click();
    await page.getByTestId('transfer-account').waitFor();
    await page.getByTestId('transfer-email').fill(purple.email);
    await page.getByTestId('transfer-submit').click();
    await page.getByText('This email is already used by another account').waitFor();
    const holder = newEmail('holder');
    await page.getByTestId('transfer-email').fill(holder);
    await page.getByTestId('transfer-submit').click();
    await page.getByText('Email sent!').waitFor();
    await context.close();

    const visitor = await browser.newContext({ locale: 'en-US', viewport: { width: 375, height: 812 } });
    await answerAnalyticsPrompt(visitor);
    const holderPage = await visitor.newPage();
    await holderPage.goto(
      service.baseUrl + (await outboxLink(service.dataDir, holder, '/transfer-managed-account')),
    );
    await holderPage.locator('input[name=password]').fill(PASSWORD);
    await holderPage.getByRole('button', { name: 'Activate my account' }).click();
    await holderPage.getByText('Account activated!').waitFor();
    await holderPage.goto(service.baseUrl + '/login');
    await holderPage.getByLabel('Email').fill(holder);
    await holderPage.locator('input[name=password]').fill(PASSWORD);
    await holderPage.getByRole('button', { name: 'Log in' }).click();
    await holderPage.getByTestId('home-screen').waitFor({ timeout: 20_000 });
    const me = await api('GET', '/api/users/me', undefined, await token(holder));
    expect(me.body!.data.id).toBe(childId);
    expect(me.body!.data.firstName).toBe('Lina');
    expect(await statusIn(c, childId)).toBe('validated');
    await visitor.close();
  }, 150_000);
});

describe('a managed child whose photo cannot be stored', () => {
  it('is created all the same, and the owner is told the photo was lost', async () => {
    const { context, page } = await signedIn(c.owner.email, 1300, 900);
    await page.route('**/api/pictures/uploads/**', (route) =>
      route.fulfill({ status: 403, body: 'storage refused' }),
    );
    await page.goto(service.baseUrl + '/owner/users');
    await page.getByTestId('new-member').click();
    await page.getByTestId('managed-firstName').fill('Yuki');
    await page.getByTestId('managed-lastName').fill('Arai');
    const [chooser] = await Promise.all([
      page.waitForEvent('filechooser'),
      page.getByTestId('pending-photo').click(),
    ]);
    await chooser.setFiles({ name: 'yuki.png', mimeType: 'image/png', buffer: await testPicture(page) });
    await expect.poll(() => page.getByRole('button', { name: 'Confirm' }).isEnabled()).toBe(true);
    await page.getByRole('button', { name: 'Confirm' }).click();
    await page.getByTestId('pending-photo-image').locator('img').waitFor();
    await page.getByTestId('managed-save').click();

    const alert = page.getByRole('dialog').filter({ hasText: 'Photo not saved' });
    await alert
      .getByText(/Yuki Arai has been created, but the photo could not be uploaded \(Upload failed: 403/)
      .waitFor();
    await alert.getByRole('button', { name: 'OK', exact: true }).click();
    await page.getByTestId('managed-form').waitFor({ state: 'detached' });
    const found = await api('GET', `/api/academies/${c.id}/users?limit=1000&q=Yuki`, undefined, c.ownerToken);
    const yuki = (found.body!.data as { lastName: string; profilePictureUrl: string | null }[])[0]!;
    expect(yuki.lastName).toBe('Arai');
    expect(yuki.profilePictureUrl ?? null).toBeNull();
    await page.getByTestId('users-table').getByText('Yuki Arai').waitFor();
    await context.close();
  }, 60_000);
});

describe('a student edits his own account', () => {
  it('saves his profile and changes his e-mail with the mailed code', async () => {
    const student = await member(c, 'Sam', 'White', ['validate']);
    for (const [width, height] of [
      [375, 812],
      [1300, 900],
    ] as const) {
      const { context, page } = await signedIn(student.email, width, height);
      await page.goto(service.baseUrl + '/edit-profile');
      await page.getByTestId('edit-profile').waitFor();
      await page.screenshot({ path: path.join(SHOTS, `edit-profile-${width}.png`), fullPage: true });
      await context.close();
    }

    const { context, page } = await signedIn(student.email, 375, 812);
    await page.goto(service.baseUrl + '/edit-profile');
    const first = page.getByTestId('field-firstName');
    await first.fill('');
    await page.getByTestId('save-profile').click();
    await page.getByText('First name is required').waitFor();
    await first.fill('Samuel');
    await page.getByTestId('field-phoneNumber').fill('06 98 76 54 32');
    await page.getByTestId('save-profile').click();
    await page.getByRole('dialog').getByText('Your profile has been updated.').waitFor();
    await page.getByRole('dialog').getByRole('button', { name: 'OK', exact: true }).click();
    const me = await api('GET', '/api/users/me', undefined, await token(student.email));
    expect(me.body!.data.firstName).toBe('Samuel');
    expect(me.body!.data.phoneNumber).toBe('06 98 76 54 32');

    await page.goto(service.baseUrl + '/edit-profile');
    await page.getByTestId('change-email').click();
    const moved = newEmail('moved');
    await page.getByTestId('new-email').fill(moved);
    await page.getByRole('button', { name: 'Send code' }).click();
    await page.getByTestId('email-code').fill(await outboxCode(moved));
    await page.getByRole('button', { name: 'Confirm', exact: true }).click();
    await page.getByText('Your email has been updated successfully').waitFor();
    await page.getByTestId('current-email').getByText(moved).waitFor();
    expect((await api('POST', '/api/auth/login', { login: moved, password: PASSWORD })).status).toBe(200);
    await context.close();
  }, 120_000);
});

describe('a user leaves', () => {
  it('deletes his account after three confirmations', async () => {
    const leaving = await signUp('leaving', 'Lea', 'White');
    const { context, page } = await signedIn(leaving.email, 1300, 900);
    await page.goto(service.baseUrl + '/edit-profile');
    await page.getByTestId('delete-account').click();
    for (const button of ['Continue', 'I understand', 'Delete']) {
      await page.getByRole('dialog').getByRole('button', { name: button, exact: true }).click();
    }
    await page.waitForURL(/\/(login|onboarding-signup)/, { timeout: 20_000 });
    expect((await api('POST', '/api/auth/login', { login: leaving.email, password: PASSWORD })).status).toBe(
      401,
    );
    await context.close();
  }, 60_000);
});

describe('a student', () => {
  it('sees the academy members in good standing only', async () => {
    const student = await member(c, 'Sami', 'White', ['validate']);
    const child = await api(
      'POST',
      `/api/academies/${c.id}/users/owner-managed`,
      { firstName: 'Noor', lastName: 'Haddad' },
      c.ownerToken,
    );
    expect(child.status).toBe(201);
    const { context, page } = await signedIn(student.email, 1300, 900);
    await page.goto(service.baseUrl + '/academy-members');
    await page.getByTestId('academy-members').waitFor();
    await page.getByTestId(`member-${purple.id}`).waitFor();
    const names = await page.getByTestId('member-list').textContent();
    expect(names).not.toContain('Bruno'); // blocked
    expect(names).not.toContain('Noor'); // managed by the academy
    expect(await page.getByTestId('member-count').count()).toBe(0);
    expect(await page.getByTestId('validate').count()).toBe(0);
    await page.getByTestId('filter-button').click();
    await page.getByTestId('user-filters').waitFor();
    expect(await page.getByTestId('status-validated').count()).toBe(0);

    await page.goto(service.baseUrl + `/users/${purple.id}`);
    await page.getByTestId('simple-profile').getByText('Vera Tanaka').waitFor();
    await context.close();
  }, 60_000);
});

let rui: { email: string; id: number };

describe('long lists and the member picker', () => {
  it('loads the roster page after page as its end comes into view, each member once', async () => {
    const count = async () =>
      (
        (await api('GET', `/api/academies/${c.id}/users?limit=1000`, undefined, c.ownerToken)).body!
          .data as unknown[]
      ).length;
    // More than two pages on a phone, so that the end is reached twice.
    const missing = 41 - (await count());
    for (let n = 1; n <= missing; n += 1)
      expect(
        (
          await api(
            'POST',
            `/api/academies/${c.id}/users/owner-managed`,
            { firstName: `Kid${String(n).padStart(2, '0')}`, lastName: 'Morel' },
            c.ownerToken,
          )
        ).status,
      ).toBe(201);
    const total = await count();

    const { context, page } = await signedIn(c.owner.email, 375, 812);
    await page.goto(service.baseUrl + '/owner/users');
    await page.getByTestId('member-list').waitFor();
    await page.getByText(`${total} users`).waitFor();
    const rows = page.getByTestId('member-list').locator('[data-testid^="member-"]');
    expect(await rows.count()).toBe(20);
    // Only scrolling: the next page must come from the end being seen, not from a press.
    const end = page.getByTestId('list-end');
    await expect
      .poll(
        async () => {
          await end.scrollIntoViewIfNeeded({ timeout: 1000 }).catch(() => undefined);
          return end.count();
        },
        { timeout: 30_000 },
      )
      .toBe(0);
    const ids = await rows.evaluateAll((nodes) => nodes.map((node) => node.getAttribute('data-testid')));
    expect(ids).toHaveLength(total);
    expect(new Set(ids).size).toBe(total);
    await context.close();
  }, 120_000);

  it('hands two chosen students back to the screen that opened it', async () => {
    rui = await member(c, 'Rui', 'White', ['validate']);
    const { context, page } = await signedIn(c.owner.email, 1300, 900);
    await page.goto(service.baseUrl + '/owner/users');
    await page.getByTestId('member-list').waitFor();
    await page.evaluate(() => {
      window.history.pushState(window.history.state, '', '/user-selector?multiple=true&role=student');
      window.dispatchEvent(new PopStateEvent('popstate', { state: window.history.state }));
    });
    await page.getByTestId('user-selector').waitFor();
    await page.getByTestId(`pick-${rui.id}`).waitFor();
    // Professors are not offered when students are asked for.
    expect(await page.getByTestId(`pick-${purple.id}`).count()).toBe(0);
    expect(await page.getByTestId('user-selector-done').isDisabled()).toBe(true);
    await page.getByTestId('user-selector-search').fill('Pedro');
    await page.getByTestId(`pick-${pending.id}`).click();
    await page.getByTestId('user-selector-search').fill('');
    await page.getByTestId(`pick-${rui.id}`).click();
    await page.getByRole('button', { name: 'Select (2)' }).click();
    await page.getByTestId('user-selector').waitFor({ state: 'detached' });
    await expect
      .poll(() => new URL(page.url()).searchParams.get('selectedUserIds'))
      .toBe(`${pending.id},${rui.id}`);
    expect(JSON.parse(new URL(page.url()).searchParams.get('selectedUserNames')!)).toEqual([
      'Pedro Tanaka',
      'Rui Tanaka',
    ]);
    await context.close();
  }, 60_000);
});

describe('a simple profile the viewer may not see', () => {
  it.each([
    { name: 'the owner of another academy looks at a member', viewer: 'stranger', target: 'Vera' },
    { name: 'a student looks at a member the academy manages', viewer: 'student', target: 'Noor' },
  ])(
    '$name: access denied, nothing of him shown',
    async ({ viewer, target }) => {
      let email: string;
      if (viewer === 'stranger') {
        const other = await signUp('stranger', 'Sven', 'Brown');
        const adminEmail = newEmail('admin2');
        createAdministrator(service, adminEmail, PASSWORD);
        await approvedAcademy(service, await token(other.email), await token(adminEmail), {
          name: 'Harbour Judo',
          website: 'https://harbour.example',
          addresses: [
            {
              name: 'Hall',
              place_id: 'MANUAL_2',
              formatted_address: '2 Quai Est, 29200 Brest',
              is_primary: true,
            },
          ],
        });
        email = other.email;
      } else email = rui.email; // a validated student of the academy
      const everyone = await api('GET', `/api/academies/${c.id}/users?limit=1000`, undefined, c.ownerToken);
      const shown = (everyone.body!.data as { id: number; firstName: string; lastName: string }[]).find(
        (u) => u.firstName === target,
      )!;

      const { context, page } = await signedIn(email, 1300, 900);
      await page.goto(service.baseUrl + `/users/${shown.id}`);
      await page.getByRole('dialog').getByText('You can only view profiles from your academy').waitFor();
      await page.getByTestId('access-denied').waitFor();
      expect(await page.getByText(`${shown.firstName} ${shown.lastName}`).count()).toBe(0);
      expect(await page.getByText('Unable to load profile').count()).toBe(0);
      await context.close();
    },
    60_000,
  );
});

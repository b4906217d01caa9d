import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { newEmail } from './support/accounts';
import { serviceApi } from './support/api';
import { launchBrowser } from './support/browser';
import { serviceBinary, startService, type TestService } from './support/service';
import { signInInPage } from './support/session';

const PASSWORD = 'Frame-test1!';
const SHOTS = path.join(tmpdir(), 'dojova-frame-shots');

let service: TestService;
let browser: Browser;

function serviceCommand(...args: string[]): void {
  execFileSync(serviceBinary, [...args, '--data-dir', service.dataDir], {
    env: { ...process.env, DOJOVA_DEMO_PASSWORD: PASSWORD },
    stdio: 'ignore',
  });
}

interface Visitor {
  context: BrowserContext;
  page: Page;
}

async function openVisitor(width: number, storage: Record<string, unknown> = {}): Promise<Visitor> {
  const context = await browser.newContext({ locale: 'en-US', viewport: { width, height: 800 } });
  await context.addInitScript((items: Record<string, unknown>) => {
    if (sessionStorage.getItem('seeded')) return;
    sessionStorage.setItem('seeded', '1');
    for (const [key, value] of Object.entries(items)) localStorage.setItem(key, JSON.stringify(value));
  }, storage);
  return { context, page: await context.newPage() };
}

const stored = (state: Record<string, unknown>) => ({ state, version: 0 });

interface SignInOptions {
  consent?: Record<string, unknown> | null;
}

const call = serviceApi(() => service);

/** The `data` of an answer that must succeed. */
async function api(method: string, route: string, body?: unknown, token?: string) {
  const { status, body: answer } = await call(method, route, body, token);
  if (status >= 300) throw new Error(`${method} ${route} answered ${status}: ${JSON.stringify(answer)}`);
  return answer?.data;
}

const tokenOf = async (email: string): Promise<string> =>
  (await api('POST', '/api/auth/login', { login: email, password: PASSWORD })).access_token;

/** A new account made on the service, with the demo password. */
async function newAccount(tag: string): Promise<{ email: string; id: number; token: string }> {
  const email = newEmail(tag);
  const { id } = await api('POST', '/api/auth/signup', {
    firstName: 'Test',
    lastname: tag,
    email,
    password: PASSWORD,
    birthday: '1990-05-01',
    category: 'student',
  });
  return { email, id, token: await tokenOf(email) };
}

/** An academy as owners get one: a creation request, approved by the platform administrator. */
async function approvedAcademy(ownerToken: string, name: string): Promise<{ id: number; code: string }> {
  const draft = await api(
    'POST',
    '/api/academies/draft',
    {
      name,
      size: '10-50',
      website: 'https://academy.example',
      addresses: [{ name: 'Main mat', place_id: 'MANUAL_1', is_primary: true }],
    },
    ownerToken,
  );
  await api(
    'POST',
    `/api/academies/draft/${draft.id}/validate`,
    undefined,
    await tokenOf('admin@demo.dojova.app'),
  );
  const academy = await api('GET', `/api/academies/${draft.id}`, undefined, ownerToken);
  return { id: academy.id, code: academy.join_code };
}

/** Joins with the code and is accepted by the academy's owner. */
async function acceptedMember(
  member: { id: number; token: string },
  academy: { id: number; code: string },
  ownerToken: string,
) {
  await api('POST', '/api/academies/join', { code: academy.code }, member.token);
  await api('PUT', `/api/academies/${academy.id}/users/${member.id}/validate`, undefined, ownerToken);
}

/** The owner of an academy, and a member of it. */
let academyOwner: string;
let academyMember: string;
/** A member of two academies: a student of Bravo Club first, then co-owner of Alpha Dojo, created earlier. */
let twoAcademies: string;
let alphaId: number;
/** The academy of `academyOwner`, and his token. */
let demoAcademy: { id: number; code: string };
let demoOwnerToken: string;

async function createAcademies(): Promise<void> {
  const owner = await newAccount('owner');
  const demo = await approvedAcademy(owner.token, 'Demo Academy');
  const member = await newAccount('member');
  await acceptedMember(member, demo, owner.token);

  const alphaOwner = await newAccount('alpha');
  const alpha = await approvedAcademy(alphaOwner.token, 'Alpha Dojo');
  const bravoOwner = await newAccount('bravo');
  const bravo = await approvedAcademy(bravoOwner.token, 'Bravo Club');
  const both = await newAccount('both');
  await acceptedMember(both, bravo, bravoOwner.token);
  await acceptedMember(both, alpha, alphaOwner.token);
  await api('POST', `/api/academies/${alpha.id}/owners`, { userId: both.id }, alphaOwner.token);

  academyOwner = owner.email;
  demoAcademy = demo;
  demoOwnerToken = owner.token;
  academyMember = member.email;
  twoAcademies = both.email;
  alphaId = alpha.id;
}

/**
 * Signs in the way the session does in a browser: the login answer sets the service's renewal
 * cookie, the stored session says a session exists, and the next start restores it.
 */
async function openSignedIn(email: string, width: number, options: SignInOptions = {}): Promise<Visitor> {
  const consent =
    options.consent === undefined
      ? { hasConsented: false, consentedAt: new Date().toISOString() }
      : options.consent;
  const visitor = await openVisitor(width, {
    'kora-onboarding-storage': stored({ hasEverLoggedIn: true }),
    ...(consent ? { 'kora-analytics-consent': stored(consent) } : {}),
  });
  const { page } = visitor;
  await page.goto(`${service.baseUrl}/design`);
  await signInInPage(page, email, PASSWORD);
  await page.goto(`${service.baseUrl}/`);
  await page.getByTestId('home-screen').waitFor();
  return visitor;
}

beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  // The member search needs more accounts than the sign-up limit of one address allows.
  service = await startService(['--rate-limit', 'signup=50/3600']);
  serviceCommand('seed', '--demo');
  await createAcademies();
  browser = await launchBrowser();
});

afterAll(async () => {
  await browser?.close();
  await service?.stop();
});

describe('the responsive frame', () => {
  it.each([
    { width: 1024, sidebar: 72, labels: false, tabBar: false },
    { width: 1300, sidebar: 244, labels: true, tabBar: false },
    { width: 700, sidebar: 0, labels: false, tabBar: true },
  ])(
    'at $width px: side bar $sidebar px, labels $labels, tab bar $tabBar',
    async ({ width, sidebar, labels, tabBar }) => {
      const { context, page } = await openSignedIn('student1@demo.dojova.app', width);
      try {
        if (sidebar > 0) {
          const box = await page.getByTestId('sidebar').boundingBox();
          expect(box?.width).toBe(sidebar);
        } else {
          expect(await page.getByTestId('sidebar').count()).toBe(0);
        }
        // Schedule and Profile: the other entries belong to screens not built yet.
        expect(await page.getByTestId('sidebar-label').count()).toBe(labels ? 2 : 0);
        expect(
          await page
            .getByTestId('tab-bar')
            .isVisible()
            .catch(() => false),
        ).toBe(tabBar);
        expect(await page.title()).toBe('Dojova - Schedule');
        await page.screenshot({ path: path.join(SHOTS, `frame-${width}.png`) });
      } finally {
        await context.close();
      }
    },
  );

  it('keeps the collapse toggle across a reload', async () => {
    const { context, page } = await openSignedIn('student2@demo.dojova.app', 1300);
    try {
      await page.getByTestId('sidebar-toggle').click();
      await expect.poll(async () => (await page.getByTestId('sidebar').boundingBox())?.width).toBe(72);
      await page.reload();
      await page.getByTestId('home-screen').waitFor();
      expect((await page.getByTestId('sidebar').boundingBox())?.width).toBe(72);
      expect(await page.evaluate(() => localStorage.getItem('sidebar_collapsed'))).toBe('true');
    } finally {
      await context.close();
    }
  });
});

describe('the command palette', () => {
  it.each([
    { who: 'an academy owner', owner: true, rows: ['Edit academy'] },
    { who: 'a student', owner: false, rows: [] as string[] },
  ])('Ctrl+K then "edit acad" for $who lists $rows', async ({ owner, rows }) => {
    const { context, page } = await openSignedIn(owner ? academyOwner : academyMember, 1300);
    try {
      await page.keyboard.press('Control+k');
      const input = page.getByTestId('command-palette-input');
      await input.waitFor();
      await expect.poll(() => input.evaluate((element) => element === document.activeElement)).toBe(true);
      await page.keyboard.type('edit acad');
      const list = page.getByTestId('command-palette-rows');
      const options = list.getByRole('option').locator('.mantine-Text-root');
      await expect.poll(() => options.allTextContents()).toEqual(rows);
      if (rows.length === 0) await list.getByText('No results found').waitFor();
      if (owner) await page.screenshot({ path: path.join(SHOTS, 'palette-owner.png') });
      await page.keyboard.press('Escape');
      await input.waitFor({ state: 'detached' });
    } finally {
      await context.close();
    }
  });
});

describe('the command palette member search', () => {
  it('shows a manager at most five members', async () => {
    for (let index = 0; index < 6; index += 1) {
      await acceptedMember(await newAccount(`palette${index}`), demoAcademy, demoOwnerToken);
    }
    const { context, page } = await openSignedIn(academyOwner, 1300);
    try {
      await page.keyboard.press('Control+k');
      const input = page.getByTestId('command-palette-input');
      await input.waitFor();
      // Keys typed before the palette takes the focus would go to the screen behind it.
      await expect.poll(() => input.evaluate((element) => element === document.activeElement)).toBe(true);
      await page.keyboard.type('palette');
      const list = page.getByTestId('command-palette-rows');
      await list.getByText('Members').waitFor();
      const members = list.getByRole('option').filter({ hasText: /Test palette\d/ });
      // The search waits for typing to pause and asks the service: give it time on a busy machine.
      // What was typed is polled too, so that a failure tells a lost keystroke from a lost answer.
      await expect
        .poll(async () => ({ typed: await input.inputValue(), members: await members.count() }), {
          timeout: 15_000,
        })
        .toEqual({ typed: 'palette', members: 5 });
      await page.screenshot({ path: path.join(SHOTS, 'palette-members.png') });
      await members.first().click();
      await page.waitForURL((url) => url.pathname.startsWith('/profile/'));
    } finally {
      await context.close();
    }
  });
});

describe('the configuration check', () => {
  it('covers everything while in maintenance until a later check answers otherwise', async () => {
    const { context, page } = await openVisitor(1024);
    try {
      serviceCommand('config', '--maintenance', 'on', '--maintenance-message', 'Back at noon');
      await page.goto(`${service.baseUrl}/login`);
      const screen = page.getByTestId('maintenance-screen');
      await screen.getByText('Back at noon').waitFor();
      await page.screenshot({ path: path.join(SHOTS, 'maintenance.png') });

      serviceCommand('config', '--maintenance', 'off');
      // Coming back to the window checks again once the last check is a minute old.
      await page.evaluate(() => {
        localStorage.setItem('@kora_mobile:last_config_check', new Date(Date.now() - 61_000).toISOString());
        window.dispatchEvent(new Event('focus'));
      });
      await screen.waitFor({ state: 'detached' });
    } finally {
      serviceCommand('config', '--maintenance', 'off');
      await context.close();
    }
  });
});

describe('the application group guard', () => {
  it.each([
    { device: 'a fresh device', storage: {}, target: '/onboarding-signup' },
    {
      device: 'a device where someone signed in before',
      storage: { 'kora-onboarding-storage': stored({ hasEverLoggedIn: true }) },
      target: '/login',
    },
  ])('sends a visitor opening /owner/dashboard on $device to $target', async ({ storage, target }) => {
    const { context, page } = await openVisitor(1024, storage);
    try {
      await page.goto(`${service.baseUrl}/owner/dashboard`);
      await page.waitForURL((url) => url.pathname === target);
    } finally {
      await context.close();
    }
  });

  it('opens a signed-in user straight into the application, without passing by the sign-in screens', async () => {
    const { context, page } = await openSignedIn('student1@demo.dojova.app', 1024);
    try {
      await context.addInitScript(() => {
        const paths: string[] = [];
        (window as unknown as { visitedPaths: string[] }).visitedPaths = paths;
        for (const method of ['pushState', 'replaceState'] as const) {
          const original = history[method].bind(history);
          history[method] = (data, unused, url) => {
            if (url) paths.push(new URL(String(url), location.href).pathname);
            original(data, unused, url);
          };
        }
      });
      await page.reload();
      await page.getByTestId('home-screen').waitFor();
      const visited = await page.evaluate(
        () => (window as unknown as { visitedPaths: string[] }).visitedPaths,
      );
      expect(visited.filter((path) => path !== '/')).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it.each([
    { path: '/login', lands: '/' },
    { path: '/signup', lands: '/' },
    { path: '/privacy-policy', lands: '/privacy-policy' },
  ])('sends a signed-in user opening $path to $lands', async ({ path: target, lands }) => {
    const { context, page } = await openSignedIn('student1@demo.dojova.app', 1024);
    try {
      await page.goto(`${service.baseUrl}${target}`);
      if (lands === '/') {
        await page.getByTestId('home-screen').waitFor();
      } else {
        await page.waitForLoadState('networkidle');
      }
      expect(new URL(page.url()).pathname).toBe(lands);
    } finally {
      await context.close();
    }
  });

  it('shows a signed-in user the not-found screen, whose button leads home', async () => {
    const { context, page } = await openSignedIn('student2@demo.dojova.app', 1024);
    try {
      await page.goto(`${service.baseUrl}/no/such/screen`);
      await page.getByText('Page not found').waitFor();
      await page.getByRole('link', { name: 'Back to home' }).click();
      await page.getByTestId('home-screen').waitFor();
      expect(new URL(page.url()).pathname).toBe('/');
    } finally {
      await context.close();
    }
  });
});

describe('the error screen', () => {
  it('replaces a screen that fails while drawing, and Retry draws it again', async () => {
    const { context, page } = await openSignedIn('student1@demo.dojova.app', 1300);
    try {
      await page.goto(`${service.baseUrl}/design`);
      await page.getByRole('button', { name: 'Make this screen fail' }).click();
      const errorScreen = page.getByTestId('error-screen');
      await errorScreen.getByText('Oops!').waitFor();
      expect(await page.getByTestId('sidebar').isVisible()).toBe(true);
      const contact = await errorScreen.getByRole('link').getAttribute('href');
      expect(decodeURIComponent(contact ?? '')).toContain('Design sheet: failure requested');
      await page.screenshot({ path: path.join(SHOTS, 'error-screen.png') });
      await errorScreen.getByRole('button', { name: 'Retry' }).click();
      await page.getByTestId('design-screen').waitFor();
    } finally {
      await context.close();
    }
  });
});

describe('the analytics consent prompt', () => {
  it.each([
    { answer: null, asked: true },
    {
      answer: { hasConsented: true, consentedAt: new Date(Date.now() - 181 * 86_400_000).toISOString() },
      asked: true,
    },
    {
      answer: { hasConsented: true, consentedAt: new Date(Date.now() - 10 * 86_400_000).toISOString() },
      asked: false,
    },
  ])('with the stored answer $answer is shown: $asked', async ({ answer, asked }) => {
    const { context, page } = await openSignedIn('student2@demo.dojova.app', 1024, { consent: answer ?? {} });
    try {
      const decline = page.getByRole('button', { name: 'No thanks' });
      if (!asked) {
        await page.waitForTimeout(500);
        expect(await decline.count()).toBe(0);
        return;
      }
      await decline.click();
      await decline.waitFor({ state: 'detached' });
      const storedAnswer = await page.evaluate(() =>
        JSON.parse(localStorage.getItem('kora-analytics-consent') ?? '{}'),
      );
      expect(storedAnswer.state.hasConsented).toBe(false);
      expect(Date.now() - Date.parse(storedAnswer.state.consentedAt)).toBeLessThan(60_000);
    } finally {
      await context.close();
    }
  });
});

describe('the academy chooser', () => {
  it('lists the academies by id, checks the first membership, and switching changes the role in force', async () => {
    const { context, page } = await openSignedIn(twoAcademies, 1300);
    try {
      await page.getByTestId('academy-chooser-sidebar').getByText('Bravo Club').waitFor();
      // The management rows of the palette show the role in force.
      const managementRows = async () => {
        await page.keyboard.press('Control+k');
        await page.getByTestId('command-palette-input').waitFor();
        await page.keyboard.type('edit acad');
        const rows = page
          .getByTestId('command-palette-rows')
          .getByRole('option')
          .locator('.mantine-Text-root');
        await page.waitForTimeout(100);
        const texts = await rows.allTextContents();
        await page.keyboard.press('Escape');
        await page.getByTestId('command-palette-input').waitFor({ state: 'detached' });
        return texts;
      };
      expect(await managementRows()).toEqual([]);

      await page.getByTestId('academy-chooser-sidebar').click();
      const options = page.getByRole('option');
      await expect
        .poll(() => options.allTextContents())
        .toEqual(['ADAlpha Dojo • Propriétaire', 'BCBravo Clubcheck']);
      expect(await options.nth(1).getAttribute('aria-selected')).toBe('true');
      await page.screenshot({ path: path.join(SHOTS, 'chooser.png') });

      await options.nth(0).click();
      await page.getByTestId('academy-chooser-sidebar').getByText('Alpha Dojo').waitFor();
      await expect.poll(managementRows).toEqual(['Edit academy']);
      const profile = await page.evaluate(() =>
        JSON.parse(localStorage.getItem('dojova-profile-storage') ?? '{}'),
      );
      expect(profile.state.activeAcademyId).toBe(alphaId);
    } finally {
      await context.close();
    }
  });
});

describe('the academy chooser on a phone-wide window', () => {
  it('opens from a double tap on the Schedule tab, with the texts of the interface language', async () => {
    const { context, page } = await openSignedIn(academyMember, 700);
    try {
      await page.getByTestId('academy-chooser-header').getByText('Demo Academy').waitFor();
      await page.getByTestId('tab-index').click();
      await page.waitForTimeout(400);
      await page.getByTestId('tab-index').click();
      expect(await page.getByText('My academies').count()).toBe(0);
      await page.getByTestId('tab-index').dblclick();
      await page.getByText('My academies').waitFor();
      await page.getByText('Join an academy').waitFor();
    } finally {
      await context.close();
    }
  });
});

describe('keyboard use', () => {
  it('reaches the side bar with Tab behind a visible focus ring, and runs a palette row with Enter', async () => {
    const { context, page } = await openSignedIn('student1@demo.dojova.app', 1300);
    try {
      await page.goto(`${service.baseUrl}/design`);
      await page.getByTestId('design-screen').waitFor();
      await page.keyboard.press('Tab');
      await page.keyboard.press('Tab');
      const focused = await page.evaluate(() => {
        const element = document.activeElement as HTMLElement;
        return { label: element.getAttribute('aria-label'), outline: getComputedStyle(element).outlineStyle };
      });
      expect(focused).toEqual({ label: 'Schedule', outline: 'solid' });

      await page.keyboard.press('Control+k');
      await page.getByTestId('command-palette-input').waitFor();
      await page.keyboard.type('sched');
      await page.keyboard.press('ArrowUp');
      await page.keyboard.press('Enter');
      await page.getByTestId('home-screen').waitFor();
      // The palette leaves with its closing transition, which can outlast the home screen's arrival.
      await page.getByTestId('command-palette-input').waitFor({ state: 'detached' });
    } finally {
      await context.close();
    }
  });
});

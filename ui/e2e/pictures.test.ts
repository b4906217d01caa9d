import { mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  approvedAcademy,
  createAdministrator,
  dataApi,
  openSignedIn,
  signIn,
  signUp,
} from './support/academy';
import { launchBrowser } from './support/browser';
import { startService, type TestService } from './support/service';

const PASSWORD = 'Pictures-test1!';
const OWNER = 'owner.pictures@example.com';
const STUDENT = 'student.pictures@example.com';
const ADMIN = 'admin.pictures@example.com';
const SHOTS = path.join(tmpdir(), 'dojova-picture-shots');

let service: TestService;
let browser: Browser;
let academyId: number;

const api = dataApi(() => service);
const signInAs = (email: string) => signIn(service, email, PASSWORD);
const openAs = (email: string, width: number, height: number) =>
  openSignedIn(browser, service, email, PASSWORD, { width, height });

/** A landscape test picture, drawn by the browser so its pixels are known: left half red, right half blue. */
async function testPicture(page: Page): Promise<Buffer> {
  const dataUrl = await page.evaluate(() => {
    const canvas = document.createElement('canvas');
    canvas.width = 800;
    canvas.height = 500;
    const context = canvas.getContext('2d')!;
    context.fillStyle = '#d00000';
    context.fillRect(0, 0, 400, 500);
    context.fillStyle = '#0000d0';
    context.fillRect(400, 0, 400, 500);
    return canvas.toDataURL('image/png');
  });
  return Buffer.from(dataUrl.split(',')[1], 'base64');
}

/** Presses `trigger`, answers the file chooser with the test picture and waits for the cropper. */
async function pickIntoCropper(page: Page, trigger: () => Promise<void>): Promise<void> {
  const picture = await testPicture(page);
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), trigger()]);
  expect(chooser.isMultiple()).toBe(false);
  await chooser.setFiles({ name: 'logo.png', mimeType: 'image/png', buffer: picture });
  await page.waitForURL('**/image-cropper');
  await page.getByTestId('image-cropper-frame').locator('img').waitFor();
  await expect.poll(() => page.getByRole('button', { name: 'Confirm' }).isEnabled()).toBe(true);
}

/** Size and a few pixels of a shown picture, read back through a canvas. */
async function pictureFacts(page: Page, testId: string) {
  const image = page.getByTestId(testId);
  await expect
    .poll(() => image.evaluate((element: HTMLImageElement) => element.complete && element.naturalWidth))
    .toBeGreaterThan(0);
  return image.evaluate(async (element: HTMLImageElement) => {
    const copy = new Image();
    copy.crossOrigin = 'anonymous';
    copy.src = element.src;
    await copy.decode();
    const canvas = document.createElement('canvas');
    canvas.width = copy.naturalWidth;
    canvas.height = copy.naturalHeight;
    const context = canvas.getContext('2d')!;
    context.drawImage(copy, 0, 0);
    const at = (x: number, y: number) => Array.from(context.getImageData(x, y, 1, 1).data.slice(0, 3));
    return {
      src: element.src,
      width: copy.naturalWidth,
      height: copy.naturalHeight,
      left: at(10, copy.naturalHeight / 2),
      right: at(copy.naturalWidth - 10, copy.naturalHeight / 2),
    };
  });
}

/** A picture served by the service, not the local preview. */
const SERVED = /^https?:\/\//;

const reddish = ([r, g, b]: number[]) => r > 150 && g < 80 && b < 80;
const bluish = ([r, g, b]: number[]) => b > 150 && r < 80 && g < 80;

beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  service = await startService();
  createAdministrator(service, ADMIN, PASSWORD);
  for (const [email, firstName, lastname] of [
    [OWNER, 'Olga', 'Owner'],
    [STUDENT, 'Sami', 'Student'],
  ] as const)
    await signUp(
      service,
      { email, password: PASSWORD, firstName, lastname, category: 'professor' },
      { verified: true },
    );
  ({ id: academyId } = await approvedAcademy(service, await signInAs(OWNER), await signInAs(ADMIN), {
    name: 'Dojo Lumière',
    website: 'https://dojo-lumiere.example',
    addresses: [
      { name: 'Main Dojo', place_id: 'MANUAL_1', is_primary: true, formatted_address: 'Lyon', city: 'Lyon' },
    ],
  }));
  browser = await launchBrowser();
});

afterAll(async () => {
  await browser?.close();
  await service?.stop();
});

describe('the academy logo', { timeout: 150_000 }, () => {
  it('is picked, cropped to the centred square, uploaded, shown from the service and kept across a reload', async () => {
    const { context, page } = await openAs(OWNER, 1024, 768);
    try {
      const uploads: string[] = [];
      page.on('request', (request) => {
        if (request.method() === 'PUT') uploads.push(request.headers()['content-type'] ?? '');
      });
      await page.goto(`${service.baseUrl}/owner/academy-edit`);
      const screen = page.getByTestId('academy-edit-screen');
      await screen.getByRole('heading', { name: 'Edit my academy' }).waitFor();
      await expect.poll(() => page.getByTestId('academy-form-name').inputValue()).toBe('Dojo Lumière');
      await page.getByText('Tap to edit the logo').waitFor();
      await page.screenshot({ path: path.join(SHOTS, 'academy-edit-1024.png'), fullPage: true });

      // Typing not saved yet survives the trip to the cropper.
      await page.getByTestId('academy-form-description').fill('Typed before the logo');

      // Without a logo the press goes straight to the picker.
      await pickIntoCropper(page, () => page.getByTestId('academy-logo').click());
      await page.getByRole('heading', { name: 'Academy logo' }).waitFor();
      await page.getByText('Zoom', { exact: true }).waitFor();
      await page.getByText('1x', { exact: true }).waitFor();
      await page.getByText('3x', { exact: true }).waitFor();
      const slider = page.getByRole('slider');
      expect(await slider.getAttribute('aria-valuemin')).toBe('1');
      expect(await slider.getAttribute('aria-valuemax')).toBe('3');
      expect(await slider.getAttribute('aria-valuenow')).toBe('1');
      const frame = await page.getByTestId('image-cropper-frame').boundingBox();
      expect(frame?.height).toBe(350);
      await page.screenshot({ path: path.join(SHOTS, 'cropper-1024.png') });

      await page.getByRole('button', { name: 'Confirm' }).click();
      await page.waitForURL('**/owner/academy-edit');
      await expect
        .poll(async () => page.getByTestId('academy-logo-image').getAttribute('src'), { timeout: 20_000 })
        .toMatch(SERVED);
      await page.getByText('Tap to edit the logo').waitFor();
      expect(uploads).toEqual(['image/jpeg']);
      expect(await page.getByTestId('academy-form-description').inputValue()).toBe('Typed before the logo');

      // The centred square of an 800 × 500 picture half red, half blue: 300 × 300 with both halves.
      const shown = await pictureFacts(page, 'academy-logo-image');
      expect({ width: shown.width, height: shown.height }).toEqual({ width: 300, height: 300 });
      expect(reddish(shown.left) && bluish(shown.right)).toBe(true);
      await page.screenshot({ path: path.join(SHOTS, 'academy-edit-logo-1024.png'), fullPage: true });

      await page.reload();
      await expect
        .poll(async () => page.getByTestId('academy-logo-image').getAttribute('src'))
        .toBe(shown.src);
      const stored = await api<{ profilePictureUrl?: string }>(
        'GET',
        `/api/academies/${academyId}`,
        await signInAs(OWNER),
      );
      expect(stored.data.profilePictureUrl).toBe(shown.src);
    } finally {
      await context.close();
    }
  });

  it('is left alone when the cropper is cancelled, and can be deleted after a confirmation', async () => {
    const { context, page } = await openAs(OWNER, 1024, 768);
    try {
      const presigns: string[] = [];
      page.on('request', (request) => {
        if (request.url().includes('/presign')) presigns.push(request.url());
      });
      await page.goto(`${service.baseUrl}/owner/academy-edit`);
      const logo = page.getByTestId('academy-logo-image');
      await expect.poll(() => logo.getAttribute('src')).toMatch(SERVED);
      const before = await logo.getAttribute('src');

      await pickIntoCropper(page, async () => {
        await page.getByTestId('academy-logo').click();
        await page.getByRole('dialog', { name: 'Academy logo' }).getByText('Choose an action').waitFor();
        await page.getByRole('button', { name: 'Edit logo' }).click();
      });
      await page.keyboard.press('Escape');
      await page.waitForURL('**/owner/academy-edit');
      await expect.poll(() => logo.getAttribute('src')).toBe(before);
      expect(presigns).toEqual([]);

      await page.getByTestId('academy-logo').click();
      await page.getByRole('button', { name: 'Delete logo' }).click();
      const confirmation = page.getByRole('dialog', { name: 'Delete logo' });
      await confirmation.getByText('Are you sure you want to delete the academy logo?').waitFor();
      await confirmation.getByRole('button', { name: 'Delete' }).click();
      await logo.waitFor({ state: 'detached' });
      await page.getByTestId('academy-logo').getByText('DL').waitFor();
      await page.reload();
      await page.getByTestId('academy-logo').getByText('DL').waitFor();
      expect(await logo.count()).toBe(0);
    } finally {
      await context.close();
    }
  });
});

describe('the cropper screen', { timeout: 150_000 }, () => {
  it('opened without a picture closes at once', async () => {
    const { context, page } = await openAs(OWNER, 1024, 768);
    try {
      await page.goto(`${service.baseUrl}/image-cropper`);
      await page.waitForURL(`${service.baseUrl}/`);
      await page.getByTestId('home-screen').waitFor();
    } finally {
      await context.close();
    }
  });

  it('on a phone: the cropper and the one-column academy form', async () => {
    const { context, page } = await openAs(OWNER, 375, 667);
    try {
      await page.goto(`${service.baseUrl}/owner/academy-edit`);
      await page.getByTestId('academy-form-name').waitFor();
      await page.screenshot({ path: path.join(SHOTS, 'academy-edit-375.png'), fullPage: true });
      await pickIntoCropper(page, () => page.getByTestId('academy-logo').click());
      await page.screenshot({ path: path.join(SHOTS, 'cropper-375.png') });
      await page.getByRole('button', { name: 'Cancel' }).click();
      await page.waitForURL('**/owner/academy-edit');
    } finally {
      await context.close();
    }
  });
});

describe('the academy form', { timeout: 150_000 }, () => {
  it('checks the fields, then saves normalised links and the chosen sports', async () => {
    const { context, page } = await openAs(OWNER, 1300, 900);
    try {
      await page.goto(`${service.baseUrl}/owner/academy-edit`);
      const name = page.getByTestId('academy-form-name');
      await expect.poll(() => name.inputValue()).toBe('Dojo Lumière');
      await page.screenshot({ path: path.join(SHOTS, 'academy-edit-1300.png'), fullPage: true });

      await name.fill('');
      await page.getByTestId('academy-form-email').fill('not an address');
      await page.getByTestId('academy-form-submit').click();
      await page.getByText('Name is required').waitFor();
      await page.getByText('Invalid email').waitFor();
      await name.fill('Dojo Lumière Lyon');
      expect(await page.getByText('Name is required').count()).toBe(0);

      await page.getByTestId('academy-form-email').fill('contact@dojo-lumiere.example');
      await page.getByTestId('academy-form-website').fill('dojo-lumiere.example/lyon');
      await page.getByTestId('academy-form-instagram').fill('@dojo_lumiere');
      await page.getByTestId('academy-form-facebook').fill('facebook.com/dojolumiere');
      const chip = page.locator('[data-testid^="academy-sport-"]').first();
      await chip.click();
      await page.getByTestId('academy-form-submit').click();
      // On a desktop-wide window the button says so instead of an alert.
      await page.getByRole('button', { name: 'Saved' }).waitFor();

      const { data } = await api<Record<string, unknown>>(
        'GET',
        `/api/academies/${academyId}`,
        await signInAs(OWNER),
      );
      expect(data).toMatchObject({
        name: 'Dojo Lumière Lyon',
        email: 'contact@dojo-lumiere.example',
        website: 'https://dojo-lumiere.example/lyon',
        instagram_url: 'https://www.instagram.com/dojo_lumiere',
        facebook_url: 'https://facebook.com/dojolumiere',
      });
      expect((data.sports as unknown[]).length).toBe(1);

      // Clearing a link removes it rather than keeping the old one.
      await page.getByTestId('academy-form-facebook').fill('');
      await page.getByRole('button', { name: 'Save' }).click();
      await page.getByRole('button', { name: 'Saved' }).waitFor();
      const after = await api<Record<string, unknown>>(
        'GET',
        `/api/academies/${academyId}`,
        await signInAs(OWNER),
      );
      expect(after.data.facebook_url ?? '').toBe('');
    } finally {
      await context.close();
    }
  });

  it('copies the invitation code', async () => {
    const { context, page } = await openAs(OWNER, 1024, 768);
    try {
      await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: service.baseUrl });
      await page.goto(`${service.baseUrl}/owner/academy-edit`);
      const code = (await page.getByTestId('academy-join-code').textContent())?.trim();
      expect(code).toBeTruthy();
      await page.getByTestId('academy-join-code-copy').click();
      await page.getByText('Code copied').waitFor();
      expect(await page.getByTestId('academy-join-code-copy').getAttribute('data-copied')).toBe('true');
      expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(code);
    } finally {
      await context.close();
    }
  });

  it('is not for members who do not own the academy', async () => {
    const { context, page } = await openAs(STUDENT, 1024, 768);
    try {
      await page.goto(`${service.baseUrl}/owner/academy-edit`);
      await page.waitForURL((url) => !url.pathname.startsWith('/owner'));
      expect(await page.getByTestId('academy-edit-screen').count()).toBe(0);
    } finally {
      await context.close();
    }
  });
});

describe('the user own photo', { timeout: 150_000 }, () => {
  it('is uploaded from the account hub and deleted again', async () => {
    const { context, page } = await openAs(STUDENT, 1024, 768);
    try {
      await page.goto(`${service.baseUrl}/profil`);
      const photo = page.getByTestId('profile-photo');
      await photo.waitFor();
      await page.getByText('Tap to edit').waitFor();
      await pickIntoCropper(page, () => photo.click());
      await page.getByRole('heading', { name: 'Profile photo' }).waitFor();
      await page.getByRole('button', { name: 'Confirm' }).click();
      await page.waitForURL('**/profil');
      const image = photo.locator('img');
      await expect.poll(() => image.getAttribute('src'), { timeout: 20_000 }).toMatch(SERVED);
      const facts = await image.evaluate(async (element: HTMLImageElement) => {
        const copy = new Image();
        copy.crossOrigin = 'anonymous';
        copy.src = element.src;
        await copy.decode();
        return { width: copy.naturalWidth, height: copy.naturalHeight };
      });
      expect(facts).toEqual({ width: 350, height: 350 });
      await page.screenshot({ path: path.join(SHOTS, 'profile-photo-1024.png') });

      await page.reload();
      await expect.poll(() => image.getAttribute('src')).toMatch(SERVED);
      await photo.click();
      await page.getByRole('button', { name: 'Delete photo' }).click();
      await page
        .getByRole('dialog', { name: 'Delete photo' })
        .getByRole('button', { name: 'Delete' })
        .click();
      await expect.poll(() => image.count()).toBe(0);
      const me = await api<{ profilePictureUrl?: string | null }>(
        'GET',
        '/api/users/me',
        await signInAs(STUDENT),
      );
      expect(me.data.profilePictureUrl ?? null).toBeNull();
    } finally {
      await context.close();
    }
  });
});

import { mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import type { Browser } from 'playwright-core';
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

const PASSWORD = 'Public-page-test1!';
const OWNER = 'owner.publicpage@example.com';
const ADMIN = 'admin.publicpage@example.com';
const SHOTS = path.join(tmpdir(), 'dojova-public-page-shots');

let service: TestService;
let browser: Browser;
let academyId: number;
let ownerToken: string;

const api = dataApi(() => service);
const openOwner = (width: number, height: number) =>
  openSignedIn(browser, service, OWNER, PASSWORD, { width, height });

interface Place {
  name: string;
  is_primary: boolean;
}

beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  service = await startService();
  createAdministrator(service, ADMIN, PASSWORD);
  await signUp(
    service,
    { email: OWNER, password: PASSWORD, firstName: 'Olga', lastname: 'Owner', category: 'professor' },
    { verified: true },
  );
  ownerToken = await signIn(service, OWNER, PASSWORD);
  ({ id: academyId } = await approvedAcademy(service, ownerToken, await signIn(service, ADMIN, PASSWORD), {
    name: 'Dojo Lumière',
    website: 'https://old.example',
    addresses: [
      {
        name: 'Main Dojo',
        place_id: 'MANUAL_1',
        is_primary: true,
        formatted_address: '12 Rue de la Paix, 75002 Paris, France',
        city: 'Paris',
        latitude: 48.8686,
        longitude: 2.3314,
      },
    ],
  }));
  browser = await launchBrowser();
});

afterAll(async () => {
  await browser?.close();
  await service?.stop();
});

describe('the academy profile and its public page', { timeout: 180_000 }, () => {
  it('are edited by the owner and seen by a visitor exactly as chosen', async () => {
    const { context, page } = await openOwner(1300, 900);
    try {
      // Details and links, typed the way people type them.
      await page.goto(`${service.baseUrl}/owner/academy-edit`);
      await expect.poll(() => page.getByTestId('academy-form-name').inputValue()).toBe('Dojo Lumière');
      await page.getByTestId('academy-form-description').fill('Judo <b>and</b> jiu-jitsu for all ages.');
      await page.getByTestId('academy-form-website').fill('dojo-lumiere.example');
      await page.getByTestId('academy-form-instagram').fill('@dojo_lumiere');
      await page.getByTestId('academy-form-submit').click();
      await expect.poll(() => page.getByTestId('academy-form-submit').textContent()).toBe('Saved');
      await page.screenshot({ path: path.join(SHOTS, 'profile-form-1300.png'), fullPage: true });
      const academy = (await api<Record<string, unknown>>('GET', `/api/academies/${academyId}`, ownerToken))
        .data;
      expect(academy).toMatchObject({
        description: 'Judo <b>and</b> jiu-jitsu for all ages.',
        website: 'https://dojo-lumiere.example',
        instagram_url: 'https://www.instagram.com/dojo_lumiere',
      });
      const slug = academy.slug as string;
      expect(slug).toBe('dojo-lumiere');
      const publicUrl = `${service.baseUrl}/academies/${slug}`;

      // Nobody sees the page before it is published.
      const visitor = await browser.newContext({ locale: 'en-US', viewport: { width: 375, height: 812 } });
      const visitorPage = await visitor.newPage();
      expect((await visitorPage.goto(publicUrl))?.status()).toBe(404);

      // Publish, then switch the information section off.
      await page.goto(`${service.baseUrl}/owner/public-page`);
      const screen = page.getByTestId('public-page-screen');
      await screen.getByText(`Your academy will be accessible at ${publicUrl}`).waitFor();
      await expect(page.getByTestId('public-page-save').count()).resolves.toBe(0);
      // The switch shows the stored value: it turns on once the service took it.
      await screen.getByRole('switch', { name: 'Public page' }).click({ force: true });
      await expect.poll(() => screen.getByRole('switch', { name: 'Public page' }).isChecked()).toBe(true);
      await screen.getByText('Visible sections').waitFor();
      await expect.poll(() => page.getByTestId('public-page-url').textContent()).toBe(publicUrl);
      await screen.getByRole('switch', { name: /^Information/ }).uncheck({ force: true });
      await page.getByTestId('public-page-save').click();
      await page.getByText('Settings updated').waitFor();
      await expect.poll(() => page.getByTestId('public-page-save').count()).toBe(0);

      // A cover, cropped to 16:9 and uploaded as a JPEG 1200 px wide.
      const picture = Buffer.from(
        (
          await page.evaluate(() => {
            const canvas = document.createElement('canvas');
            canvas.width = 1600;
            canvas.height = 1200;
            const context = canvas.getContext('2d')!;
            context.fillStyle = '#1565c0';
            context.fillRect(0, 0, 1600, 1200);
            return canvas.toDataURL('image/png');
          })
        ).split(',')[1],
        'base64',
      );
      const [chooser] = await Promise.all([
        page.waitForEvent('filechooser'),
        page.getByTestId('academy-cover').click(),
      ]);
      await chooser.setFiles({ name: 'cover.png', mimeType: 'image/png', buffer: picture });
      await page.waitForURL('**/image-cropper');
      await expect.poll(() => page.getByRole('button', { name: 'Confirm' }).isEnabled()).toBe(true);
      await page.getByRole('button', { name: 'Confirm' }).click();
      await page.waitForURL('**/owner/public-page');
      await expect
        .poll(async () => page.getByTestId('academy-cover-image').getAttribute('src'), { timeout: 20_000 })
        .toMatch(/^https?:\/\//);
      const cover = (await api<{ coverPictureUrl: string }>('GET', `/api/academies/${academyId}`, ownerToken))
        .data.coverPictureUrl;
      const size = await page.evaluate(async (src) => {
        const image = new Image();
        image.src = src;
        await image.decode();
        return [image.naturalWidth, image.naturalHeight];
      }, cover);
      expect(size).toEqual([1200, 675]);
      await page.screenshot({ path: path.join(SHOTS, 'public-page-settings-1300.png'), fullPage: true });

      // A visitor without an account sees exactly that.
      const response = await visitorPage.goto(publicUrl);
      expect(response?.status()).toBe(200);
      await expect(visitorPage.title()).resolves.toBe('Dojo Lumière');
      await expect(visitorPage.locator('#hero h1').textContent()).resolves.toBe('Dojo Lumière');
      await expect(visitorPage.locator('#description p').textContent()).resolves.toBe(
        'Judo <b>and</b> jiu-jitsu for all ages.',
      );
      await expect(visitorPage.locator('#description b').count()).resolves.toBe(0);
      await expect(visitorPage.locator('#info').count()).resolves.toBe(0);
      await expect(visitorPage.locator('a[href*="dojo-lumiere.example"]').count()).resolves.toBe(0);
      await expect(visitorPage.locator('#team li').textContent()).resolves.toContain('Olga Owner');
      await expect(visitorPage.locator('#hero').getAttribute('style')).resolves.toContain(cover);
      await expect(visitorPage.locator('meta[property="og:image"]').getAttribute('content')).resolves.toBe(
        cover,
      );
      await visitorPage.screenshot({ path: path.join(SHOTS, 'public-page-375.png'), fullPage: true });
      await visitorPage.setViewportSize({ width: 1300, height: 900 });
      await visitorPage.screenshot({ path: path.join(SHOTS, 'public-page-1300.png'), fullPage: true });
      await visitor.close();

      // A new place marked primary takes the mark from the old one.
      await page.goto(`${service.baseUrl}/address-form`);
      const form = page.getByTestId('address-form');
      await form.getByLabel('Address name *', { exact: true }).fill('Annex');
      await form.getByLabel('Address *', { exact: true }).click();
      const search = page.getByRole('dialog', { name: 'Search for an address' });
      await search.getByTestId('place-search-input').fill('8 rue Oberkampf, Paris');
      await search.getByTestId('place-suggestion').first().click();
      await search.waitFor({ state: 'detached' });
      await form.getByRole('switch', { name: 'Primary address' }).check({ force: true });
      await form.getByRole('button', { name: 'Create' }).click();
      await form.waitFor({ state: 'detached' });
      const places = (await api<Place[]>('GET', `/api/academies/${academyId}/addresses`, ownerToken)).data;
      expect(places.map(({ name, is_primary }) => ({ name, is_primary }))).toEqual(
        expect.arrayContaining([
          { name: 'Annex', is_primary: true },
          { name: 'Main Dojo', is_primary: false },
        ]),
      );

      // From the owner's list of places, the old place takes the mark back.
      await page.goto(`${service.baseUrl}/owner/addresses`);
      const list = page.getByTestId('owner-addresses-screen');
      await list.getByText('2 addresses').waitFor();
      // The desktop layout lists them in a table sorted by name; a second click on the header reverses it.
      const rows = list.getByTestId('address-row');
      const names = () =>
        rows.evaluateAll((found) => found.map((row) => row.querySelector('td')?.textContent));
      await rows.filter({ hasText: 'Annex' }).getByText('Primary').waitFor();
      await expect.poll(names).toEqual(['AnnexPrimary', 'Main Dojo']);
      await list.getByTestId('sort-name').click();
      await expect.poll(names).toEqual(['Main Dojo', 'AnnexPrimary']);
      await page.screenshot({ path: path.join(SHOTS, 'addresses-table-1300.png'), fullPage: true });
      await list.getByRole('button', { name: 'Main Dojo' }).click();
      const detail = page.getByTestId('owner-address-detail');
      await detail.getByRole('heading', { name: 'Main Dojo' }).waitFor();
      await detail.getByText('Latitude: 48.868600').waitFor();
      await detail.getByRole('button', { name: 'Set as primary' }).click();
      await page
        .getByRole('dialog', { name: 'Success' })
        .getByText('Primary address has been updated.')
        .waitFor();
      const after = (await api<Place[]>('GET', `/api/academies/${academyId}/addresses`, ownerToken)).data;
      expect(after.filter((place) => place.is_primary).map((place) => place.name)).toEqual(['Main Dojo']);
    } finally {
      await context.close();
    }
  });

  it('lays the profile form out on a phone', async () => {
    const { context, page } = await openOwner(375, 812);
    try {
      await page.goto(`${service.baseUrl}/owner/academy-edit`);
      await expect.poll(() => page.getByTestId('academy-form-name').inputValue()).toBe('Dojo Lumière');
      const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
      expect(overflow).toBeLessThanOrEqual(0);
      await page.screenshot({ path: path.join(SHOTS, 'profile-form-375.png'), fullPage: true });
      await page.goto(`${service.baseUrl}/owner/public-page`);
      await page.getByText('Visible sections').waitFor();
      await page.screenshot({ path: path.join(SHOTS, 'public-page-settings-375.png'), fullPage: true });
      // Narrow layouts keep the places as cards.
      await page.goto(`${service.baseUrl}/owner/addresses`);
      const card = page.getByTestId('address-card').filter({ hasText: 'Main Dojo' });
      await card.getByRole('button', { name: 'Edit' }).waitFor();
      await card.getByRole('button', { name: 'Delete' }).waitFor();
      await expect(page.getByTestId('addresses-table').count()).resolves.toBe(0);
      await card.getByText('Main Dojo').click();
      await page.getByTestId('owner-address-detail').getByRole('heading', { name: 'Main Dojo' }).waitFor();
    } finally {
      await context.close();
    }
  });
});

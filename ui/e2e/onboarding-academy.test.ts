import { execFile } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import type { Browser, Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { serviceApi } from './support/api';
import { launchBrowser } from './support/browser';
import { answerAnalyticsPrompt } from './support/session';
import { serviceBinary, startService, type TestService } from './support/service';

const password = 'Str0ng!pass';
const shots = path.join(tmpdir(), 'dojova-onboarding-academy');
const run = promisify(execFile);

let service: TestService;
let browser: Browser;

beforeAll(async () => {
  mkdirSync(shots, { recursive: true });
  service = await startService();
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
  await service?.stop();
});

const api = serviceApi(() => service);

async function tokenOf(email: string, secret = password): Promise<string> {
  const login = await api('POST', '/api/auth/login', { login: email, password: secret });
  expect(login.status).toBe(200);
  return login.body!.access_token as string;
}

/** Both window sizes the screens are checked at; the page returns to the first. */
async function screenshots(page: Page, name: string) {
  for (const [width, height] of [
    [375, 667],
    [1024, 768],
  ] as const) {
    await page.setViewportSize({ width, height });
    await page.waitForTimeout(300);
    await page.screenshot({ path: path.join(shots, `${name}-${width}x${height}.png`) });
  }
}

/** Opens the place search from `field`, types `text` and takes the first suggestion. */
async function pickFirstPlace(page: Page, field: Locator, searchName: string, text: string) {
  await field.click();
  const search = page.getByRole('dialog', { name: searchName });
  await search.getByTestId('place-search-input').fill(text);
  await search.getByTestId('place-suggestion').first().click();
  await search.waitFor({ state: 'detached' });
}

describe('a new owner creating his academy during the onboarding', () => {
  it('files a draft academy with a place found by the search, waits for approval, then enters it and adds a place', async () => {
    const email = `owner.${Date.now()}@example.test`;
    const context = await browser.newContext({ locale: 'en-US', viewport: { width: 1024, height: 768 } });
    const page = await context.newPage();

    await page.goto(service.baseUrl + '/onboarding-signup');
    await page.getByText('Create an academy', { exact: true }).click();
    await page.getByRole('button', { name: 'Continue' }).click();
    await page.getByLabel('First name').fill('Hélio');
    await page.getByLabel('Last name').fill('Moreau');
    await page.getByLabel('Email').fill(email);
    await page.getByLabel('Phone').fill('+33 6 11 22 33 44');
    await page.locator('input[name=password]').fill(password);
    await page.getByLabel('Date of birth').fill('1985-03-02');
    await page.getByRole('button', { name: 'Create my account' }).click();

    // The academy step refuses an empty request and says why, field by field.
    await page.getByRole('heading', { name: 'Your academy' }).waitFor({ timeout: 20_000 });
    const form = page.getByTestId('draft-academy-form');
    await form.getByRole('button', { name: 'Create my academy' }).click();
    await form.getByText('Name is required', { exact: true }).waitFor();
    await form.getByText('Academy size is required', { exact: true }).waitFor();
    await form
      .getByText('At least one link is required (website, Instagram, or Facebook)', { exact: true })
      .waitFor();
    await form.getByText('You must select an address', { exact: true }).waitFor();
    await form.getByText('Address name is required', { exact: true }).waitFor();

    await form.getByLabel('Academy name *', { exact: true }).fill('Gracie Rive Gauche');
    await form.getByLabel('Description', { exact: true }).fill('Jiu-jitsu for everyone, from 4 years old.');
    await form.getByLabel('Number of members *', { exact: true }).click();
    await page.getByRole('option', { name: '10 to 50 members' }).click();
    await form.getByLabel('Instagram', { exact: true }).fill('@gracie_rive_gauche');
    await form.getByLabel('Address name *', { exact: true }).fill('Main Dojo');
    await form.getByText('Brazilian Jiu-Jitsu', { exact: true }).click();
    await expect(form.getByLabel('Brazilian Jiu-Jitsu', { exact: true }).isChecked()).resolves.toBe(true);
    await page.getByRole('heading', { name: 'Your academy' }).scrollIntoViewIfNeeded();
    await screenshots(page, 'academy-step');

    // The place search opens over the form; what was typed stays.
    await form.getByLabel('Address *', { exact: true }).click();
    const search = page.getByRole('dialog', { name: 'Search for an address' });
    await search.getByTestId('place-search-input').fill('12 rue de la Paix 75002 Pari');
    await search.getByTestId('place-suggestion').first().waitFor();
    await expect(search.getByTestId('place-suggestion').first().innerText()).resolves.toContain(
      '75002 Paris, France',
    );
    await screenshots(page, 'place-search');
    await search.getByTestId('place-suggestion').first().click();
    await search.waitFor({ state: 'detached' });
    await form.getByText('12 rue de la Paix, 75002 Paris, France').waitFor();
    await expect(form.getByLabel('Academy name *', { exact: true }).inputValue()).resolves.toBe(
      'Gracie Rive Gauche',
    );
    await expect(form.getByLabel('Address name *', { exact: true }).inputValue()).resolves.toBe('Main Dojo');
    await expect(form.getByLabel('Instagram', { exact: true }).inputValue()).resolves.toBe(
      '@gracie_rive_gauche',
    );

    await form.getByLabel('Academy phone', { exact: true }).fill('+33 1 23 45 67 89');
    await form.getByLabel('Email', { exact: true }).fill('contact@gracie-rive-gauche.fr');
    await form.getByRole('button', { name: 'Create my academy' }).click();
    await page.getByRole('heading', { name: 'Congratulations!' }).waitFor({ timeout: 20_000 });
    await page.getByRole('button', { name: 'Enter Dojova' }).click();

    // Until the platform approves it, the owner sees his request waiting.
    const pending = page.getByTestId('pending-academy-view');
    await pending.waitFor({ timeout: 20_000 });
    await pending.getByText('Gracie Rive Gauche').waitFor();
    await screenshots(page, 'pending-academy');

    // The service holds the request as typed, with the place's address and coordinates.
    const ownerToken = await tokenOf(email);
    const me = (await api('GET', '/api/users/me', undefined, ownerToken)).body!.data;
    const academyId = Number(me.academy?.id ?? me.academy?.ID);
    expect(me.academy).toMatchObject({ name: 'Gracie Rive Gauche', is_draft: true });
    const academy = (await api('GET', `/api/academies/${academyId}`, undefined, ownerToken)).body!.data;
    expect(academy).toMatchObject({
      size: '10-50',
      instagram_url: 'https://www.instagram.com/gracie_rive_gauche',
      phone: '+33 1 23 45 67 89',
      email: 'contact@gracie-rive-gauche.fr',
    });
    expect(academy.website ?? '').toBe('');
    expect(academy.sports.map((sport: { slug: string }) => sport.slug)).toEqual(['jjb']);
    const addresses = (await api('GET', `/api/academies/${academyId}/addresses`, undefined, ownerToken)).body!
      .data;
    expect(addresses).toEqual([
      expect.objectContaining({
        name: 'Main Dojo',
        is_primary: true,
        place_id: 'gz:fr-paris:75002:12%20rue%20de%20la%20Paix',
        formatted_address: '12 Rue de la Paix, 75002 Paris, France',
        street_number: '12',
        street_name: 'Rue de la Paix',
        city: 'Paris',
        postal_code: '75002',
        country: 'France',
        country_code: 'FR',
        latitude: 48.8566,
        longitude: 2.3522,
      }),
    ]);

    // A platform administrator approves the request; the owner's next visit opens his academy.
    const adminEmail = `admin.${Date.now()}@example.test`;
    await run(serviceBinary, [
      'admin',
      'create',
      '--data-dir',
      service.dataDir,
      '--email',
      adminEmail,
      '--password',
      password,
    ]);
    const adminToken = await tokenOf(adminEmail);
    const validated = await api('POST', `/api/academies/draft/${academyId}/validate`, undefined, adminToken);
    expect(validated.status).toBe(200);
    expect(validated.body!.data).toMatchObject({ is_draft: false });

    await page.reload();
    await page.getByTestId('home-screen').waitFor({ timeout: 20_000 });
    await expect
      .poll(() => page.getByTestId('home-screen').getAttribute('data-view'), { timeout: 10_000 })
      .not.toBe('pendingAcademy');
    await expect(pending.count()).resolves.toBe(0);

    // The owner adds a second place to his academy from the address form.
    await page.goto(service.baseUrl + '/address-form');
    const addressForm = page.getByTestId('address-form');
    await addressForm.getByRole('button', { name: 'Create' }).click();
    await addressForm.getByText('You must select an address', { exact: true }).waitFor();
    await addressForm.getByLabel('Address name *', { exact: true }).fill('Annex');
    await pickFirstPlace(
      page,
      addressForm.getByLabel('Address *', { exact: true }),
      'Search for an address',
      '8 rue Oberkampf, Paris',
    );
    await addressForm.getByText('8 rue Oberkampf, Paris, France').waitFor();
    await addressForm.getByRole('button', { name: 'Create' }).click();
    await addressForm.waitFor({ state: 'detached' });
    const places = (await api('GET', `/api/academies/${academyId}/addresses`, undefined, ownerToken)).body!
      .data;
    expect(places).toEqual(
      expect.arrayContaining([
        expect.objectContaining({
          name: 'Annex',
          city: 'Paris',
          street_name: 'Rue Oberkampf',
          is_primary: false,
        }),
      ]),
    );
    await page.goto(service.baseUrl + '/address-selector/manage');
    await page.getByTestId('address-card').filter({ hasText: 'Annex' }).waitFor();
    await page.getByTestId('address-card').filter({ hasText: 'Main Dojo' }).getByText('Primary').waitFor();
    await context.close();
  });

  it('lets the owner skip the academy and type an address by hand, then file the request later from the creation screen', async () => {
    const email = `skipper.${Date.now()}@example.test`;
    const context = await browser.newContext({ locale: 'fr-FR', viewport: { width: 1024, height: 768 } });
    await answerAnalyticsPrompt(context);
    const page = await context.newPage();
    await page.goto(service.baseUrl + '/onboarding-signup?step=owner');
    await page.getByRole('button', { name: 'Continuer' }).click();
    await page.getByLabel('Prénom').fill('Rita');
    await page.getByLabel(/^Nom( \*)?$/).fill('Lopes');
    await page.getByLabel('E-mail').fill(email);
    await page.getByLabel('Téléphone').fill('+351 912 345 678');
    await page.locator('input[name=password]').fill(password);
    await page.getByLabel('Date de naissance').fill('1990-07-14');
    await page.getByRole('button', { name: 'Créer mon compte' }).click();
    await page.getByRole('heading', { name: 'Votre académie' }).waitFor({ timeout: 20_000 });

    const form = page.getByTestId('draft-academy-form');
    await form.getByLabel('Nom de l’académie *', { exact: true }).fill('Dojo do Porto');
    await form.getByLabel('Adresse *', { exact: true }).click();
    const search = page.getByRole('dialog', { name: 'Rechercher une adresse' });
    await search.getByTestId('place-search-input').fill('Quinta da Aldeia Perdida');
    await search.getByText('Aucun résultat trouvé').waitFor();
    await search.getByRole('button', { name: 'Saisir manuellement' }).click();
    await search.getByLabel('Ville').fill('Vila Perdida');
    await search.getByLabel('Pays').fill('Portugal');
    await search.getByRole('button', { name: 'Confirmer l’adresse' }).click();
    await form.getByText('Quinta da Aldeia Perdida, Vila Perdida, Portugal').waitFor();
    await expect(form.getByLabel('Nom de l’académie *', { exact: true }).inputValue()).resolves.toBe(
      'Dojo do Porto',
    );

    await form.getByRole('button', { name: 'Passer cette étape' }).click();
    await page.getByRole('heading', { name: 'Félicitations !' }).waitFor();
    const me = (await api('GET', '/api/users/me', undefined, await tokenOf(email))).body!.data;
    expect(me.academy ?? null).toBeNull();

    // Later she files her request from the creation screen the home screen offers.
    await page.getByRole('button', { name: 'Entrer dans Dojova' }).click();
    await page.getByTestId('no-academy-view').getByRole('button', { name: 'Créer mon académie' }).click();
    const creation = page.getByTestId('create-academy-screen');
    await creation
      .getByText('Votre académie sera validée par notre équipe sous 48 heures.', { exact: false })
      .waitFor();
    const fillRequest = async (name: string) => {
      const request = creation.getByTestId('draft-academy-form');
      await request.getByLabel('Nom de l’académie *', { exact: true }).fill(name);
      await request.getByLabel('Nombre de membres *', { exact: true }).click();
      await page.getByRole('option', { name: '0 à 10 membres' }).click();
      await request.getByLabel('Site web', { exact: true }).fill('dojo-do-porto.pt');
      await pickFirstPlace(
        page,
        request.getByLabel('Adresse *', { exact: true }),
        'Rechercher une adresse',
        '5 place Bellecour Lyon',
      );
      await request.getByLabel('Nom de l’adresse *', { exact: true }).fill('Salle principale');
      await request.getByRole('button', { name: 'Créer', exact: true }).click();
    };
    await fillRequest('Dojo do Porto');
    const filed = page.getByRole('dialog', { name: 'Académie créée !' });
    await filed.waitFor({ timeout: 20_000 });
    await filed.getByRole('button', { name: 'OK' }).click();
    await page.getByTestId('pending-academy-view').getByText('Dojo do Porto').waitFor({ timeout: 20_000 });

    // A second request while the first one waits is refused: the alert says why, the form keeps it.
    await page.goto(service.baseUrl + '/create-academy');
    await fillRequest('Dojo do Porto 2');
    const refused = page.getByRole('dialog', { name: 'Erreur' });
    await refused
      .getByText('Vous avez déjà une demande de création d', { exact: false })
      .waitFor({ timeout: 20_000 });
    await refused.getByRole('button', { name: 'OK' }).click();
    await expect(creation.getByLabel('Nom de l’académie *', { exact: true }).inputValue()).resolves.toBe(
      'Dojo do Porto 2',
    );
    await context.close();
  });
});

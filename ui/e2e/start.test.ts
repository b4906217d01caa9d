import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser } from 'playwright-core';
import { launchBrowser } from './support/browser';
import { startService, type TestService } from './support/service';

describe('the UI served by the academy service', () => {
  let service: TestService;
  let browser: Browser;

  beforeAll(async () => {
    service = await startService();
    browser = await launchBrowser();
  });
  afterAll(async () => {
    await browser?.close();
    await service?.stop();
  });

  it('opens on the start screen', async () => {
    const page = await browser.newPage();
    await page.goto(service.baseUrl + '/');
    await page.getByTestId('start-screen').waitFor();
    await expect(page.getByTestId('brand-title').textContent()).resolves.toBe('Dojova');
    await page.close();
  });

  it('answers a deep link with the application, whose router takes over', async () => {
    const page = await browser.newPage();
    const response = await page.goto(service.baseUrl + '/no/such/screen');
    expect(response?.status()).toBe(200);
    expect(response?.headers()['content-type']).toContain('text/html');
    await page.getByText('404').waitFor();
    await page.close();
  });
});

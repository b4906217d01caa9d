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

  it('opens the application, which sends a first-time visitor to the onboarding', async () => {
    const page = await browser.newPage({ locale: 'en-US' });
    await page.goto(service.baseUrl + '/');
    await page.waitForURL((url) => url.pathname === '/onboarding-signup');
    await expect(page.title()).resolves.toMatch(/^Dojova/);
    await page.close();
  });

  it('answers a deep link with the application, whose router takes over', async () => {
    const page = await browser.newPage({ locale: 'en-US' });
    const response = await page.goto(service.baseUrl + '/no/such/screen');
    expect(response?.status()).toBe(200);
    expect(response?.headers()['content-type']).toContain('text/html');
    // Unknown screens need a signed-in user like every screen outside the sign-in group.
    await page.waitForURL((url) => url.pathname === '/onboarding-signup');
    await page.close();
  });
});

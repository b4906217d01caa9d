import type { BrowserContext, Page } from 'playwright-core';

/** An answer already given keeps the analytics prompt from covering the screens of `context`. */
export async function answerAnalyticsPrompt(context: BrowserContext): Promise<void> {
  await context.addInitScript(() => {
    if (!localStorage.getItem('kora-analytics-consent')) {
      localStorage.setItem(
        'kora-analytics-consent',
        JSON.stringify({ state: { hasConsented: false, consentedAt: new Date().toISOString() }, version: 0 }),
      );
    }
  });
}

/**
 * Signs `page` in the way a browser session is kept: the service sets its renewal cookie and the
 * stored session says one exists, so the next start restores it. The page must already be on the
 * service's origin.
 */
export async function signInInPage(page: Page, email: string, password: string): Promise<void> {
  await page.evaluate(
    async ({ login, password }) => {
      const answer = await fetch('/api/auth/login', {
        method: 'POST',
        credentials: 'include',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ login, password }),
      });
      const { data } = await answer.json();
      localStorage.setItem(
        'dojova-auth-storage',
        JSON.stringify({ state: { expiresAt: data.expires_at, isLoggingOut: false }, version: 0 }),
      );
    },
    { login: email, password },
  );
}

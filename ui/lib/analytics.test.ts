import { beforeEach, describe, expect, it } from 'vitest';
import { hasAnalyticsConsent } from '@/lib/analytics';
import { useAnalyticsConsentStore } from '@/stores/analyticsConsentStore';

async function settle() {
  await new Promise((resolve) => setTimeout(resolve, 0));
}

describe('hasAnalyticsConsent', () => {
  beforeEach(() => localStorage.clear());

  it('reads the answer the consent prompt stored', async () => {
    useAnalyticsConsentStore.getState().answer(true);
    await settle();
    expect(hasAnalyticsConsent()).toBe(true);

    useAnalyticsConsentStore.getState().answer(false);
    await settle();
    expect(hasAnalyticsConsent()).toBe(false);
  });

  it.each([
    ['nothing stored', null],
    ['a damaged item', '{"state":'],
    ['a bare true', 'true'],
    ['no answer yet', '{"state":{"hasConsented":null},"version":0}'],
  ])('is false with %s', (_name, text) => {
    if (text !== null) localStorage.setItem('kora-analytics-consent', text);
    expect(hasAnalyticsConsent()).toBe(false);
  });
});

/**
 * Product analytics. This edition creates the client disabled: events and identities are
 * accepted and dropped, so nothing leaves the device. Screens call it as if it were live, so a
 * real provider can sit behind this interface later without touching them.
 */
export type AnalyticsProperties = Record<string, string | number | boolean | null | undefined>;

export interface AnalyticsClient {
  readonly enabled: boolean;
  track(event: string, properties?: AnalyticsProperties): void;
  identify(userId: string, traits?: AnalyticsProperties): void;
  reset(): void;
}

const disabledClient: AnalyticsClient = {
  enabled: false,
  track: () => undefined,
  identify: () => undefined,
  reset: () => undefined,
};

export const analytics: AnalyticsClient = disabledClient;

/** Whether the user agreed to analytics; stored by the consent prompt of the application frame. */
export function hasAnalyticsConsent(): boolean {
  try {
    // The consent prompt's container stores {"state":{"hasConsented":…},"version":0}.
    const stored = JSON.parse(localStorage.getItem('kora-analytics-consent') ?? 'null') as {
      state?: { hasConsented?: unknown };
    } | null;
    return stored?.state?.hasConsented === true;
  } catch {
    return false;
  }
}

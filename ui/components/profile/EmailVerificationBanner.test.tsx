import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { BANNER_SETTLE_MS, EmailVerificationBanner } from '@/components/profile/EmailVerificationBanner';
import { renderWithProviders } from '@/components/testing/render';
import { applyCatalogLanguage } from '@/i18n/i18n';
import { setAlertPresenter, type AlertRequest } from '@/lib/alerts';
import { ApiError } from '@/services/apiError';
import { authApi } from '@/services/authApi';
import { EMAIL_VERIFICATION_STORAGE_KEY } from '@/utils/emailVerificationLimits';

const EMAIL = 'lea@example.test';
const NOW = Date.parse('2026-12-15T10:00:00.000Z');
const MINUTE = 60_000;

const alerts: AlertRequest[] = [];

beforeAll(async () => {
  await applyCatalogLanguage('en');
  setAlertPresenter((request) => alerts.push(request));
});

beforeEach(() => {
  vi.useFakeTimers({ now: NOW });
  localStorage.clear();
  alerts.length = 0;
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function storeCounter(
  sendCount: number,
  lastSendTime: number | null,
  resetDate = new Date(NOW - 60 * MINUTE),
) {
  localStorage.setItem(
    EMAIL_VERIFICATION_STORAGE_KEY,
    JSON.stringify({ [EMAIL]: { sendCount, lastSendTime, resetDate: resetDate.toISOString() } }),
  );
}

const storedCounter = () => JSON.parse(localStorage.getItem(EMAIL_VERIFICATION_STORAGE_KEY) ?? '{}')[EMAIL];

async function show() {
  renderWithProviders(<EmailVerificationBanner email={EMAIL} />);
  await act(() => vi.advanceTimersByTimeAsync(0));
}

const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
const resend = () => screen.getByRole('button', { name: 'Resend' });

describe('the e-mail verification banner', () => {
  it('stays hidden for a second, then counts the cool-down down every second until a send is allowed', async () => {
    storeCounter(1, NOW - 14 * MINUTE);
    await show();
    expect(screen.queryByText('Your email is not verified')).toBeNull();

    await advance(BANNER_SETTLE_MS);
    screen.getByText(`Check your inbox (${EMAIL})`);
    screen.getByText('Next send in 0:59');
    expect((resend() as HTMLButtonElement).disabled).toBe(true);

    await advance(1000);
    screen.getByText('Next send in 0:58');
    await advance(58_000);
    expect(screen.queryByText(/Next send in/)).toBeNull();
    expect((resend() as HTMLButtonElement).disabled).toBe(false);
  });

  it.each([
    { name: 'three sends today', count: 3, resetAgo: 60 * MINUTE, limit: true },
    { name: 'three sends a day ago', count: 3, resetAgo: 24 * 60 * MINUTE, limit: false },
  ])('after $name the limit shows: $limit', async ({ count, resetAgo, limit }) => {
    storeCounter(count, NOW - 30 * MINUTE, new Date(NOW - resetAgo));
    await show();
    await advance(BANNER_SETTLE_MS);
    expect(screen.queryByText('Send limit reached for today (3/3)') !== null).toBe(limit);
    expect((resend() as HTMLButtonElement).disabled).toBe(limit);
    if (!limit) expect(storedCounter()).toMatchObject({ sendCount: 0, lastSendTime: NOW - 30 * MINUTE });
  });

  it('counts a successful send and starts a 15-minute countdown; a failed one counts nothing', async () => {
    const send = vi
      .spyOn(authApi, 'sendVerificationEmail')
      .mockRejectedValueOnce(new ApiError({ message: 'Too many requests', status: 429 }))
      .mockResolvedValueOnce(undefined);
    await show();
    await advance(BANNER_SETTLE_MS);

    fireEvent.click(resend());
    await advance(0);
    expect(alerts.at(-1)).toMatchObject({ title: 'Erreur', message: 'Too many requests' });
    expect(screen.queryByText(/Next send in/)).toBeNull();
    expect(storedCounter()).toBeUndefined();

    fireEvent.click(resend());
    await advance(0);
    expect(send).toHaveBeenCalledWith(EMAIL);
    expect(alerts.at(-1)).toMatchObject({ title: 'Email envoyé' });
    screen.getByText('Next send in 15:00');
    expect(storedCounter()).toMatchObject({ sendCount: 1, lastSendTime: NOW + BANNER_SETTLE_MS });
  });
});

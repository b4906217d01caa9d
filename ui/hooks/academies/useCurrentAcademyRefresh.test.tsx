import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { cleanup, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useCurrentAcademyRefresh, WAITING_RECHECK_MS } from '@/hooks/academies/useCurrentAcademyRefresh';

const refreshUserProfile = vi.fn(() => Promise.resolve({}));
vi.mock('@/hooks/auth/useAuth', () => ({ useAuth: () => ({ refreshUserProfile }) }));

function render(waiting: boolean, visibility: DocumentVisibilityState = 'visible') {
  vi.spyOn(document, 'visibilityState', 'get').mockReturnValue(visibility);
  const client = new QueryClient();
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>{children}</QueryClientProvider>
  );
  const view = renderHook(({ waiting: now }) => useCurrentAcademyRefresh({ waiting: now }), {
    wrapper,
    initialProps: { waiting },
  });
  // Every visit starts with one refresh; what follows counts from there.
  expect(refreshUserProfile).toHaveBeenCalledTimes(1);
  refreshUserProfile.mockClear();
  return view;
}

describe('useCurrentAcademyRefresh while the user waits for a validation', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    refreshUserProfile.mockClear();
  });
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it.each([
    { case: 'waiting, window shown', waiting: true, visibility: 'visible' as const, checks: 2 },
    { case: 'waiting, window hidden', waiting: true, visibility: 'hidden' as const, checks: 0 },
    { case: 'not waiting', waiting: false, visibility: 'visible' as const, checks: 0 },
  ])('asks again every 30 s only when it matters: $case', ({ waiting, visibility, checks }) => {
    render(waiting, visibility);
    vi.advanceTimersByTime(WAITING_RECHECK_MS - 1);
    expect(refreshUserProfile).not.toHaveBeenCalled();
    vi.advanceTimersByTime(WAITING_RECHECK_MS + 1);
    expect(refreshUserProfile).toHaveBeenCalledTimes(checks);
  });

  it('stops asking once the wait is over or the screen is gone', () => {
    const view = render(true);
    vi.advanceTimersByTime(WAITING_RECHECK_MS);
    expect(refreshUserProfile).toHaveBeenCalledTimes(1);
    view.rerender({ waiting: false });
    vi.advanceTimersByTime(3 * WAITING_RECHECK_MS);
    expect(refreshUserProfile).toHaveBeenCalledTimes(1);
    view.rerender({ waiting: true });
    view.unmount();
    vi.advanceTimersByTime(3 * WAITING_RECHECK_MS);
    expect(refreshUserProfile).toHaveBeenCalledTimes(1);
  });

  it('still refreshes when the window regains focus', () => {
    render(false);
    window.dispatchEvent(new Event('focus'));
    expect(refreshUserProfile).toHaveBeenCalledTimes(1);
  });

  it.each([
    { visibility: 'visible' as const, checks: 1 },
    { visibility: 'hidden' as const, checks: 0 },
  ])('refreshes when its tab is shown again, not when hidden: $visibility', ({ visibility, checks }) => {
    render(false, visibility);
    document.dispatchEvent(new Event('visibilitychange'));
    expect(refreshUserProfile).toHaveBeenCalledTimes(checks);
  });
});

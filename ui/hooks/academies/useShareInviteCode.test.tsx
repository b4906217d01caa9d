import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { useShareInviteCode } from '@/hooks/academies/useShareInviteCode';
import { applyCatalogLanguage } from '@/i18n/i18n';
import { setAlertPresenter, type AlertRequest } from '@/lib/alerts';
import { useToastStore } from '@/lib/toast';
import type { User } from '@/services/authApi';
import { useProfileStore } from '@/stores/profileStore';

beforeAll(() => applyCatalogLanguage('en'));
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  useProfileStore.getState().clearProfile();
  useToastStore.setState({ toasts: [] });
});

function memberOf(academy: Record<string, unknown>) {
  useProfileStore.getState().setUser({
    id: 5,
    email: 'ana@example.test',
    firstName: 'Ana',
    lastName: 'Silva',
    user_roles: [{ academy_id: 3, role: 'owner', status: 'validated' }],
    academy: { id: 3, name: 'Alpha Dojo', ...academy },
  } as User);
}

function share() {
  const alerts: AlertRequest[] = [];
  const restore = setAlertPresenter((request) => alerts.push(request));
  const { result } = renderHook(() => useShareInviteCode());
  return { result, alerts, restore };
}

describe('sharing the invitation', () => {
  it('without a code tells so and opens no share sheet', async () => {
    const sheet = vi.fn();
    vi.stubGlobal('navigator', { ...navigator, share: sheet });
    memberOf({ join_code: null });
    const { result, alerts, restore } = share();
    expect(result.current.hasInviteCode).toBe(false);

    await act(() => result.current.shareInviteCode());

    expect(alerts).toEqual([{ title: 'Error', message: 'Invite code not available' }]);
    expect(sheet).not.toHaveBeenCalled();
    restore();
  });

  it('opens the share sheet with the link and the code', async () => {
    const sheet = vi.fn().mockResolvedValue(undefined);
    vi.stubGlobal('navigator', { ...navigator, share: sheet });
    memberOf({ join_code: 'K7QM2P' });
    const { result, restore } = share();
    expect(result.current).toMatchObject({
      hasInviteCode: true,
      inviteCode: 'K7QM2P',
      academyName: 'Alpha Dojo',
    });

    await act(() => result.current.shareInviteCode());

    const [{ title, text }] = sheet.mock.calls[0] as [{ title: string; text: string }];
    expect(title).toBe('Invitation Dojova');
    expect(text).toContain('Join my academy Alpha Dojo on Dojova!');
    expect(text).toContain(`Click to join: ${window.location.origin}/join-academy?code=K7QM2P`);
    expect(text).toContain('use the code: K7QM2P');
    restore();
  });

  it('copies the invitation where there is no share sheet', async () => {
    const writeText = vi.fn().mockResolvedValue(undefined);
    vi.stubGlobal('navigator', { ...navigator, share: undefined, clipboard: { writeText } });
    memberOf({ join_code: 'K7QM2P' });
    const { result, restore } = share();

    await act(() => result.current.shareInviteCode());

    expect(writeText.mock.calls[0]![0]).toContain('/join-academy?code=K7QM2P');
    expect(useToastStore.getState().toasts.map(({ kind, title }) => [kind, title])).toEqual([
      ['success', 'Invitation copied to the clipboard'],
    ]);
    restore();
  });
});

import { act, cleanup, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useSubmitDraftAcademy } from '@/hooks/academies/useSubmitDraftAcademy';
import type { DraftAcademyData } from '@/services/academiesApi';

const mutateAsync = vi.fn();
const refreshUserProfile = vi.fn();
vi.mock('@/hooks/academies/useCreateDraftAcademy', () => ({
  useCreateDraftAcademy: () => ({ mutateAsync, isPending: false }),
}));
vi.mock('@/hooks/auth/useAuth', () => ({ useAuth: () => ({ refreshUserProfile }) }));

const body = { name: 'Dojo Sud', size: '10-50', addresses: [] } as unknown as DraftAcademyData;

function submitOnce() {
  const onFiled = vi.fn();
  const onRefused = vi.fn();
  const view = renderHook(() =>
    useSubmitDraftAcademy({ fallbackFailure: 'Could not file it', onFiled, onRefused }),
  );
  return { onFiled, onRefused, view, submit: () => act(async () => view.result.current.submit(body)) };
}

describe('filing an academy request', () => {
  beforeEach(() => {
    mutateAsync.mockReset();
    refreshUserProfile.mockReset();
  });
  afterEach(cleanup);

  it('reads the profile again once the request is filed, then goes on', async () => {
    mutateAsync.mockResolvedValue({ id: 12 });
    refreshUserProfile.mockResolvedValue({});
    const { onFiled, view, submit } = submitOnce();
    await submit();
    await vi.waitFor(() => expect(onFiled).toHaveBeenCalledTimes(1));
    expect(mutateAsync).toHaveBeenCalledWith(body);
    expect(refreshUserProfile).toHaveBeenCalledTimes(1);
    expect(refreshUserProfile.mock.invocationCallOrder[0]).toBeLessThan(onFiled.mock.invocationCallOrder[0]);
    expect(view.result.current.failure).toBeNull();
  });

  it('goes on even when the profile cannot be read again: the request itself is filed', async () => {
    mutateAsync.mockResolvedValue({ id: 12 });
    refreshUserProfile.mockRejectedValue(new Error('offline'));
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const { onFiled, submit } = submitOnce();
    await submit();
    await vi.waitFor(() => expect(onFiled).toHaveBeenCalledTimes(1));
  });

  it.each([
    {
      case: 'with its own message',
      error: new Error('You already have a pending request'),
      shown: 'You already have a pending request',
    },
    { case: 'without a message', error: new Error(''), shown: 'Could not file it' },
    { case: 'that is not an error', error: 'boom', shown: 'Could not file it' },
  ])('keeps a refusal $case for the form, and stays', async ({ error, shown }) => {
    mutateAsync.mockRejectedValue(error);
    const { onFiled, onRefused, view, submit } = submitOnce();
    await submit();
    await vi.waitFor(() => expect(view.result.current.failure).toBe(shown));
    expect(onRefused).toHaveBeenCalledWith(shown);
    expect(onFiled).not.toHaveBeenCalled();
    expect(refreshUserProfile).not.toHaveBeenCalled();
  });
});

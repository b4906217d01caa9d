// @vitest-environment node
import { QueryClient } from '@tanstack/react-query';
import { describe, expect, it, vi } from 'vitest';
import type { FakeRoute } from '@/services/testing/fakeService';
import {
  freshPageAgainst,
  memoryStorage,
  settledInEnglish,
  setUpFakeService,
} from '@/services/testing/fakeServicePage';

vi.mock('@/lib/pageLocation', () => ({ loadPageInPlace: vi.fn() }));

const service = setUpFakeService();

const later = () => new Date(Date.now() + 3_600_000).toISOString();
const bravo = { id: 7, name: 'Bravo Club', owner_id: 99, join_code: 'B7B7', is_draft: false };
const alpha = { id: 3, name: 'Alpha Dojo', owner_id: 98, join_code: 'A3A3', is_draft: false };
const memberOfBravo = {
  id: 5,
  email: 'ana@example.test',
  firstName: 'Ana',
  lastName: 'Silva',
  user_roles: [{ academy_id: 7, role: 'student', status: 'validated', createdAt: '2025-01-01T00:00:00Z' }],
  academy: bravo,
};
const afterJoiningAlpha = {
  ...memberOfBravo,
  user_roles: [
    ...memberOfBravo.user_roles,
    { academy_id: 3, role: 'student', status: 'pending_for_approval', createdAt: '2026-06-01T00:00:00Z' },
  ],
};

/** A signed-in member of Bravo Club, on a fresh page, against the fake service. */
async function memberPage(route: FakeRoute) {
  freshPageAgainst(service, route);
  vi.stubGlobal('localStorage', memoryStorage());
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  const useAuthStore = await settledInEnglish();
  const { setAuthTokens } = await import('@/services/apiSession');
  setAuthTokens('old-access', 'old-refresh', later());
  useAuthStore.getState().setTokens('old-access', 'old-refresh', later());
  const { mapApiUserToUser } = await import('@/services/authApi');
  const { useProfileStore } = await import('@/stores/profileStore');
  useProfileStore.getState().setUser(mapApiUserToUser(structuredClone(memberOfBravo)));
  const queryClient = new QueryClient();
  const invalidated: unknown[] = [];
  vi.spyOn(queryClient, 'invalidateQueries').mockImplementation(async (filters) => {
    invalidated.push(filters?.queryKey);
  });
  return {
    queryClient,
    invalidated,
    profile: useProfileStore,
    join: await import('./useJoinAcademyWithCode'),
  };
}

describe('after joining an academy', () => {
  it('renews the tokens, reads the user again and makes the academy joined last current', async () => {
    const page = await memberPage((request) => {
      if (request.path === '/api/auth/refresh')
        return {
          body: { data: { access_token: 'new-access', refresh_token: 'new-refresh', expires_at: later() } },
        };
      if (request.path === '/api/users/me') return { body: { data: afterJoiningAlpha } };
      if (request.path === '/api/academies/3') return { body: { data: alpha } };
      return { status: 404 };
    });
    expect(page.profile.getState().activeAcademyId).toBe(7);

    await page.join.afterJoin(page.queryClient);

    expect(service.seen('/api/auth/refresh')[0]!.headers.authorization).toBe('Bearer old-refresh');
    expect(service.seen('/api/users/me').at(-1)!.headers.authorization).toBe('Bearer new-access');
    const { activeAcademyId, user } = page.profile.getState();
    expect(activeAcademyId).toBe(3);
    // The user's record was Bravo Club's: Alpha Dojo's own record is read instead of mixing the two.
    expect(user?.academy).toMatchObject({ id: 3, name: 'Alpha Dojo', join_code: 'A3A3' });
    expect(page.invalidated).toEqual([['academies'], ['user', 'academies']]);
  });

  it('keeps the join when the refresh fails: a warning, the lists invalidated', async () => {
    const page = await memberPage(() => ({ status: 503, body: { message: 'down' } }));

    await page.join.afterJoin(page.queryClient);

    expect(console.warn).toHaveBeenCalledWith(
      '[Academy] Refreshing the session after joining failed',
      expect.anything(),
    );
    expect(page.profile.getState().activeAcademyId).toBe(7);
    expect(page.invalidated).toEqual([['academies'], ['user', 'academies']]);
  });
});

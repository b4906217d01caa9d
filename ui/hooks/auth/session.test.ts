// @vitest-environment node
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
const apiUser = { id: 7, email: 'ana@example.test', firstName: 'Ana', lastName: 'Silva', role: 'user' };

/** The session module of a fresh page (plain browser, English texts) against the fake service. */
async function freshSession(route: FakeRoute) {
  freshPageAgainst(service, route);
  vi.stubGlobal('localStorage', memoryStorage());
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  const useAuthStore = await settledInEnglish();
  const session = await import('./session');
  const toMfaVerify = vi.fn();
  const { loadPageInPlace } = await import('@/lib/pageLocation');
  vi.mocked(loadPageInPlace).mockClear();
  session.setSessionNavigation({ toMfaVerify, replaceWithHome: vi.fn() });
  return {
    session,
    toMfaVerify,
    auth: useAuthStore,
    profile: (await import('@/stores/profileStore')).useProfileStore,
    apiSession: await import('@/services/apiSession'),
    loadPageInPlace: vi.mocked(loadPageInPlace),
  };
}

const loginAnswer =
  (login: { status?: number; body: unknown }): FakeRoute =>
  (request) => {
    if (request.path === '/api/auth/login') return login;
    if (request.path === '/api/users/me') return { body: { data: apiUser } };
    return { status: 404 };
  };

describe('login', () => {
  it('stores the tokens (no refresh token in a browser) and the user, then reloads at home', async () => {
    const s = await freshSession(
      loginAnswer({ body: { data: { access_token: 'acc', refresh_token: 'ref', expires_at: later() } } }),
    );

    await s.session.login('ana@example.test', 'Str0ng!pass');

    expect(s.auth.getState()).toMatchObject({ token: 'acc', refreshToken: null, isLoading: false });
    expect(s.profile.getState().user).toMatchObject({ id: 7, email: 'ana@example.test' });
    expect(JSON.parse(service.seen('/api/auth/login')[0]!.body)).toEqual({
      login: 'ana@example.test',
      password: 'Str0ng!pass',
    });
    expect(service.seen('/api/users/me')[0]!.headers.authorization).toBe('Bearer acc');
    expect(s.loadPageInPlace).toHaveBeenCalledWith('/');
  });

  it('opens the second-factor check on a challenge and stores nothing', async () => {
    const s = await freshSession(
      loginAnswer({ body: { data: { mfa_required: true, challenge_token: 'ch-1' } } }),
    );

    await s.session.login('ana@example.test', 'Str0ng!pass');

    expect(s.toMfaVerify).toHaveBeenCalledWith({ challengeToken: 'ch-1', email: 'ana@example.test' });
    expect(s.auth.getState().token).toBeNull();
    expect(s.apiSession.getInMemoryAccessToken()).toBeNull();
    expect(s.loadPageInPlace).not.toHaveBeenCalled();
  });

  it.each([
    { answer: { mfa_required: 'yes', challenge_token: 'x' }, why: 'mfa_required not exactly true' },
    { answer: { mfa_required: true }, why: 'no challenge token' },
    { answer: { access_token: 'acc', expires_at: '2030-01-01T00:00:00Z' }, why: 'no refresh token' },
  ])('refuses an answer that is neither a challenge nor a full token set ($why)', async ({ answer }) => {
    const s = await freshSession(loginAnswer({ body: { data: answer } }));

    await expect(s.session.login('ana@example.test', 'Str0ng!pass')).rejects.toThrow(
      'Invalid server response',
    );
    expect(s.toMfaVerify).not.toHaveBeenCalled();
    expect(s.auth.getState().token).toBeNull();
    expect(s.profile.getState().user).toBeNull();
  });

  it.each([
    {
      status: 429,
      message: 'rate_limited: retry in 15m',
      text: 'Too many attempts. Account locked for 15 minutes.',
    },
    { status: 429, message: 'retry in 2h', text: 'Too many attempts. Account locked for 2h.' },
    { status: 401, message: 'Identifiants invalides', text: 'Incorrect email or password' },
    { status: 500, message: 'boom', text: 'Impossible de se connecter. Vérifiez votre connexion internet.' },
  ])('turns a $status answer into its text', async ({ status, message, text }) => {
    const s = await freshSession(loginAnswer({ status, body: { message } }));
    await expect(s.session.login('ana@example.test', 'x')).rejects.toThrow(text);
    expect(s.auth.getState().isLoading).toBe(false);
  });
});

describe('sign-up', () => {
  it.each([
    { status: 409, message: 'exists', text: 'An account already exists with this email' },
    { status: 400, message: 'Le prénom est requis', text: 'Le prénom est requis' },
    { status: 429, message: 'wait 14m59s', text: 'Too many attempts. Account locked for 14 minutes.' },
    {
      status: 503,
      message: 'down',
      text: 'Impossible de créer le compte. Vérifiez votre connexion internet.',
    },
  ])('turns a $status answer into its text', async ({ status, message, text }) => {
    const s = await freshSession(() => ({ status, body: { message } }));
    await expect(
      s.session.signup({
        email: 'a@b.co',
        password: 'Str0ng!pass',
        firstName: 'A',
        lastName: 'B',
        birthday: '2000-01-01',
        beltColor: '',
        gender: 'male',
        weightCategory: 'light',
        phoneNumber: '1',
      }),
    ).rejects.toThrow(text);
  });

  it('sends the sign-up body the service expects, then signs in with the same credentials', async () => {
    const s = await freshSession((request) => {
      if (request.path === '/api/auth/signup') return { status: 201, body: { data: apiUser } };
      return loginAnswer({ body: { access_token: 'acc', refresh_token: 'ref', expires_at: later() } })(
        request,
      );
    });

    await s.session.signup(
      {
        email: 'ana@example.test',
        password: 'Str0ng!pass',
        firstName: 'Ana',
        lastName: 'Silva',
        birthday: '2000-07-15T00:00:00.000Z',
        beltColor: 'Blue',
        gender: 'female',
        weightCategory: 'light',
        phoneNumber: '+33 6 00 00 00 00',
      },
      { skipNavigation: true },
    );

    expect(JSON.parse(service.seen('/api/auth/signup')[0]!.body)).toEqual({
      firstName: 'Ana',
      lastname: 'Silva',
      password: 'Str0ng!pass',
      email: 'ana@example.test',
      birthday: '2000-07-15T00:00:00.000Z',
      beltColor: 'Blue',
      gender: 'female',
      weightCategory: 'light',
      phoneNumber: '+33 6 00 00 00 00',
      category: 'student',
    });
    expect(s.profile.getState().user?.id).toBe(7);
    expect(s.loadPageInPlace).not.toHaveBeenCalled();
  });
});

describe('session restore', () => {
  async function withStoredSession(route: FakeRoute, user: unknown = null) {
    const s = await freshSession(route);
    s.auth.setState({ token: 'acc', expiresAt: later(), isInitializing: true });
    s.apiSession.setAuthTokens('acc', null, later());
    if (user) s.profile.setState({ user: user as never });
    return s;
  }

  it('gives up waiting for the profile after 5 s but keeps the tokens', async () => {
    const s = await withStoredSession(() => ({ hang: true }));
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const restored = s.session.restoreSession();
    await vi.advanceTimersByTimeAsync(5000);
    await restored;

    expect(s.auth.getState()).toMatchObject({ isInitializing: false, token: 'acc' });
    expect(s.profile.getState().user).toBeNull();
  });

  it('clears the session when the service answers 401 to the profile', async () => {
    const s = await withStoredSession((request) =>
      request.path === '/api/auth/refresh' ? { status: 401 } : { status: 401, body: { message: 'no' } },
    );
    await s.session.restoreSession();

    expect(s.auth.getState()).toMatchObject({ isInitializing: false, token: null });
  });

  it('opens at once on a stored user and refreshes him in the background', async () => {
    let answer: () => void = () => undefined;
    const s = await withStoredSession(
      () =>
        new Promise(
          (resolve) => (answer = () => resolve({ body: { data: { ...apiUser, firstName: 'Anna' } } })),
        ),
      apiUser,
    );

    await s.session.restoreSession();
    expect(s.auth.getState().isInitializing).toBe(false);
    expect(s.profile.getState().user?.firstName).toBe('Ana');

    await vi.waitFor(() => expect(service.seen('/api/users/me')).toHaveLength(1));
    answer();
    await vi.waitFor(() => expect(s.profile.getState().user?.firstName).toBe('Anna'));
  });

  it('brings a browser session back through the renewal cookie when no token is stored', async () => {
    const s = await freshSession((request) =>
      request.path === '/api/auth/refresh'
        ? { body: { access_token: 'renewed', refresh_token: 'ref', expires_at: later() } }
        : { body: { data: apiUser } },
    );
    s.auth.setState({ token: null, expiresAt: later() });

    await s.session.restoreSession();

    expect(service.seen('/api/auth/refresh')[0]!.headers.authorization).toBeUndefined();
    expect(s.auth.getState()).toMatchObject({ token: 'renewed', refreshToken: null });
    expect(s.profile.getState().user?.id).toBe(7);
  });
});

describe('logout', () => {
  it('clears everything locally even when the service call fails', async () => {
    const s = await freshSession(() => ({ status: 500, body: { message: 'down' } }));
    s.auth.getState().setTokens('acc', 'ref', later());
    s.profile.setState({ user: apiUser as never });
    localStorage.setItem('@kora_mobile:pending_deeplink', '/join-academy?code=X');

    await s.session.logout();

    expect(service.seen('/api/auth/logout')).toHaveLength(1);
    expect(s.auth.getState()).toMatchObject({ token: null, isLoggingOut: false });
    expect(s.profile.getState().user).toBeNull();
    expect(localStorage.getItem('@kora_mobile:pending_deeplink')).toBeNull();
    expect(s.apiSession.getInMemoryAccessToken()).toBeNull();
    expect(s.loadPageInPlace).toHaveBeenCalledWith('/login');
  });
});

// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import { PENDING_DEEPLINK_KEY } from '@/constants/deeplink';
import {
  freshPageAgainst,
  memoryStorage,
  settledInEnglish,
  setUpFakeService,
} from '@/services/testing/fakeServicePage';
import { isInAppPath } from './pendingDeepLink';

vi.mock('@/lib/pageLocation', () => ({ loadPageInPlace: vi.fn() }));

const service = setUpFakeService();

const later = () => new Date(Date.now() + 3_600_000).toISOString();
const tokens = { access_token: 'acc', refresh_token: 'ref', expires_at: later() };

/** A fresh page's modules against a service that accepts every sign-in. */
async function freshPage() {
  freshPageAgainst(service, (request) => {
    if (request.path === '/api/auth/login') return { body: { data: tokens } };
    if (request.path === '/api/auth/signup') return { status: 201, body: { data: {} } };
    if (request.path === '/api/users/me')
      return { body: { data: { id: 7, email: 'ana@example.test', firstName: 'Ana', lastName: 'Silva' } } };
    return { status: 404 };
  });
  const storage = memoryStorage();
  vi.stubGlobal('localStorage', storage);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  await settledInEnglish();
  const session = await import('./session');
  session.setSessionNavigation({ toMfaVerify: vi.fn(), replaceWithHome: vi.fn() });
  const { loadPageInPlace } = await import('@/lib/pageLocation');
  vi.mocked(loadPageInPlace).mockClear();
  return {
    session,
    storage,
    loadPageInPlace: vi.mocked(loadPageInPlace),
    links: await import('./pendingDeepLink'),
  };
}

describe('which kept paths are followed', () => {
  it.each([
    { path: '/join-academy?code=AB12', followed: true },
    { path: '/', followed: true },
    { path: '/profile/12#notes', followed: true },
    { path: '//evil.example/join-academy', followed: false },
    { path: '/\\evil.example', followed: false },
    { path: '/\t/evil.example', followed: false },
    { path: 'https://evil.example/', followed: false },
    { path: 'javascript:alert(1)', followed: false },
    { path: 'join-academy?code=AB12', followed: false },
    { path: '', followed: false },
  ])('$path → $followed', ({ path, followed }) => {
    expect(isInAppPath(path)).toBe(followed);
  });
});

describe('the path kept before signing in', () => {
  it('is handed back once, then forgotten', async () => {
    const { links, storage } = await freshPage();
    await links.storePendingDeepLink('/join-academy?code=AB12');

    expect(await links.takePendingDeepLink()).toBe('/join-academy?code=AB12');
    expect(storage.getItem(PENDING_DEEPLINK_KEY)).toBeNull();
    expect(await links.takePendingDeepLink()).toBeNull();
  });

  it('is forgotten without being followed when it leads elsewhere', async () => {
    const { links, storage } = await freshPage();
    storage.setItem(PENDING_DEEPLINK_KEY, '//evil.example/phish');

    expect(await links.destinationAfterSignIn('/')).toBe('/');
    expect(storage.getItem(PENDING_DEEPLINK_KEY)).toBeNull();
  });

  const signUp = { firstName: 'Ana', lastName: 'Silva', email: 'ana@example.test', password: 'Str0ng!pass' };
  const signupData = {
    ...signUp,
    birthday: '',
    beltColor: '',
    gender: '',
    weightCategory: '',
    phoneNumber: '',
  };

  it.each([
    { way: 'login', signIn: (s: typeof import('./session')) => s.login('ana@example.test', 'Str0ng!pass') },
    { way: 'second-factor check', signIn: (s: typeof import('./session')) => s.finishMfaLogin(tokens) },
    { way: 'sign-up', signIn: (s: typeof import('./session')) => s.signup(signupData).then(() => undefined) },
    {
      way: 'sign-up in the onboarding wizard, entering at its end',
      signIn: async (s: typeof import('./session')) => {
        await s.signup(signupData, { skipNavigation: true });
        await s.enterApplication();
      },
    },
  ])('leads the $way to the kept path instead of home, once', async ({ signIn }) => {
    const page = await freshPage();
    await page.links.storePendingDeepLink('/join-academy?code=AB12');

    await signIn(page.session);
    expect(page.loadPageInPlace.mock.calls).toEqual([['/join-academy?code=AB12']]);

    await page.session.enterApplication();
    expect(page.loadPageInPlace).toHaveBeenLastCalledWith('/');
  });

  it('leaves the default destination alone when nothing was kept', async () => {
    const page = await freshPage();
    await page.session.login('ana@example.test', 'Str0ng!pass');
    expect(page.loadPageInPlace.mock.calls).toEqual([['/']]);
  });
});

import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import type { AlertRequest } from '@/lib/alerts';
import { startService, type TestService } from './support/service';

vi.mock('@/lib/pageLocation', () => ({ loadPageInPlace: vi.fn() }));

let service: TestService;
beforeAll(async () => {
  // Access tokens that always expire within the renewal margin.
  service = await startService(['--access-token-ttl', '60']);
});
afterAll(() => service?.stop());

const password = 'Str0ng!pass';
let accounts = 0;

/** The API client as a fresh page would load it, against the real service. */
async function freshClient() {
  vi.resetModules();
  vi.stubEnv('VITE_API_BASE_URL', service.baseUrl);
  await (await import('@/i18n/i18n')).applyCatalogLanguage('en');
  const alerts: AlertRequest[] = [];
  (await import('@/lib/alerts')).setAlertPresenter((request) => alerts.push(request));
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  return {
    ...(await import('@/services/apiClient')),
    ...(await import('@/services/apiSession')),
    ...(await import('@/services/idempotency')),
    loadPageInPlace: vi.mocked((await import('@/lib/pageLocation')).loadPageInPlace),
    alerts,
  };
}

type Client = Awaited<ReturnType<typeof freshClient>>;

function signupBody(email: string) {
  return {
    firstName: 'Ana',
    lastname: 'silva',
    password,
    email,
    birthday: '1990-05-01',
    category: 'student',
  };
}

async function signedIn(client: Client) {
  const email = `member${++accounts}@example.test`;
  await client.apiClient.post('/api/auth/signup', signupBody(email));
  const { data } = await client.apiClient.post('/api/auth/login', { login: email, password });
  client.setAuthTokens(data.access_token, data.refresh_token, data.expires_at);
  return { email, tokens: data as { access_token: string; refresh_token: string; expires_at: string } };
}

const me = (client: Client) => client.apiClient.get('/api/users/me').then((answer) => answer.data.data);

describe('the API client against the academy service', () => {
  it('renews a token about to expire before a burst of requests, which all succeed', async () => {
    const client = await freshClient();
    const { email, tokens } = await signedIn(client);

    const answers = await Promise.all(Array.from({ length: 10 }, () => me(client)));

    expect(answers.map((user) => user.email)).toEqual(Array(10).fill(email));
    expect(client.getInMemoryAccessToken()).not.toBe(tokens.access_token);
    expect(client.getInMemoryRefreshToken()).not.toBe(tokens.refresh_token);
    expect(client.alerts).toEqual([]);
  });

  it('replays a refused call once with a renewed token', async () => {
    const client = await freshClient();
    const { email, tokens } = await signedIn(client);
    client.setAuthTokens('not-a-token', tokens.refresh_token, new Date(Date.now() + 3_600_000).toISOString());

    await expect(me(client)).resolves.toMatchObject({ email });
    expect(client.getInMemoryAccessToken()).not.toBe('not-a-token');
  });

  it('ends the session when the service refuses the renewal', async () => {
    const client = await freshClient();
    const { tokens } = await signedIn(client);
    await client.apiClient.post('/api/auth/logout', {});
    client.setAuthTokens('not-a-token', tokens.refresh_token, new Date(Date.now() + 3_600_000).toISOString());

    await expect(me(client)).rejects.toMatchObject({ status: 401 });
    expect(client.alerts.map((alert) => alert.title)).toEqual(['Session Expired']);
    expect(client.loadPageInPlace).toHaveBeenCalledWith('/login');
    expect(client.getInMemoryAccessToken()).toBeNull();
  });

  it('gets the first answer back when a write is repeated with its idempotency key', async () => {
    const client = await freshClient();
    const body = signupBody(`member${++accounts}@example.test`);
    const signUp = () => client.apiClient.post('/api/auth/signup', body);

    const first = await client.runWithIdempotencyKey('signup-once', signUp);
    const repeated = await client.runWithIdempotencyKey('signup-once', signUp);

    expect(repeated.status).toBe(first.status);
    expect(repeated.data).toEqual(first.data);
    await expect(signUp()).rejects.toMatchObject({ status: 409 });
  });

  it('receives the service’s own message, in the language sent as lang', async () => {
    const client = await freshClient();
    const wrongLogin = () =>
      client.apiClient.post('/api/auth/login', { login: 'nobody@example.test', password });

    client.setApiLanguage('en');
    const english = await wrongLogin().catch((error: unknown) => error);
    client.setApiLanguage('fr');
    const french = await wrongLogin().catch((error: unknown) => error);

    expect(english).toMatchObject({ status: 401 });
    expect(french).toMatchObject({ status: 401 });
    expect((english as Error).message).not.toBe((french as Error).message);
  });
});

// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import type { AlertRequest } from '@/lib/alerts';
import type { FakeRoute } from '@/services/testing/fakeService';
import { freshPageAgainst, setUpFakeService } from '@/services/testing/fakeServicePage';

vi.mock('@/lib/pageLocation', () => ({ loadPageInPlace: vi.fn() }));

const service = setUpFakeService();

const inSeconds = (seconds: number) => new Date(Date.now() + seconds * 1000).toISOString();

const renewed = (status = 200): ReturnType<FakeRoute> => ({
  status,
  body:
    status === 200
      ? { access_token: 'new-access', refresh_token: 'new-refresh', expires_at: inSeconds(3600) }
      : { message: 'refused' },
});

/** A client with no session and English catalogs, talking to the fake service. */
async function freshClient(route: FakeRoute) {
  freshPageAgainst(service, route);
  const { applyCatalogLanguage } = await import('@/i18n/i18n');
  await applyCatalogLanguage('en');
  const alerts: AlertRequest[] = [];
  (await import('@/lib/alerts')).setAlertPresenter((request) => alerts.push(request));
  const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  return {
    ...(await import('@/services/apiClient')),
    ...(await import('@/services/apiError')),
    ...(await import('@/services/apiSession')),
    ...(await import('@/services/tokenRenewal')),
    ...(await import('@/services/idempotency')),
    queryClient: (await import('@/lib/queryClient')).queryClient,
    useAuthStore: (await import('@/stores/authStore')).useAuthStore,
    loadPageInPlace: vi.mocked((await import('@/lib/pageLocation')).loadPageInPlace),
    alerts,
    warn,
  };
}

const bearerOf = (path: string) => service.seen(path).map((request) => request.headers.authorization);

describe('renewal before a request', () => {
  it.each([
    { expiresIn: 179, renewals: 1, sentWith: 'Bearer new-access' },
    { expiresIn: 181, renewals: 0, sentWith: 'Bearer old-access' },
    { expiresIn: -60, renewals: 1, sentWith: 'Bearer new-access' },
  ])('token expiring in $expiresIn s: $renewals renewal(s)', async ({ expiresIn, renewals, sentWith }) => {
    const client = await freshClient((request) =>
      request.path === '/api/auth/refresh' ? renewed() : { body: { data: [] } },
    );
    client.setAuthTokens('old-access', 'old-refresh', inSeconds(expiresIn));

    await client.apiClient.get('/api/classes');

    expect(service.seen('/api/auth/refresh')).toHaveLength(renewals);
    expect(bearerOf('/api/auth/refresh').every((header) => header === 'Bearer old-refresh')).toBe(true);
    expect(bearerOf('/api/classes')).toEqual([sentWith]);
  });

  it('lets ten simultaneous requests share one renewal', async () => {
    const client = await freshClient(async (request) => {
      if (request.path !== '/api/auth/refresh') return { body: { data: 'ok' } };
      await new Promise((resolve) => setTimeout(resolve, 30));
      return renewed();
    });
    client.setAuthTokens('old-access', 'old-refresh', inSeconds(10));

    await Promise.all(Array.from({ length: 10 }, () => client.apiClient.get('/api/classes')));

    expect(service.seen('/api/auth/refresh')).toHaveLength(1);
    expect(bearerOf('/api/classes')).toEqual(Array(10).fill('Bearer new-access'));
  });

  it('tries three times, 1 s then 2 s apart, then sends the old token and warns', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const client = await freshClient((request) =>
      request.path === '/api/auth/refresh' ? renewed(500) : { body: { data: 'ok' } },
    );
    client.setAuthTokens('old-access', 'old-refresh', inSeconds(10));
    const refreshes = () => service.seen('/api/auth/refresh').length;

    const call = client.apiClient.get('/api/classes');
    await settle(() => refreshes() === 1);
    await vi.advanceTimersByTimeAsync(999);
    expect(refreshes()).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    await settle(() => refreshes() === 2);
    await vi.advanceTimersByTimeAsync(1999);
    expect(refreshes()).toBe(2);
    await vi.advanceTimersByTimeAsync(1);
    await settle(() => refreshes() === 3);
    await call;

    expect(bearerOf('/api/classes')).toEqual(['Bearer old-access']);
    expect(client.warn).toHaveBeenCalledWith('[Token] Refresh failed (status=500), will retry');
    expect(client.warn).toHaveBeenCalledWith('[Token] Proactive refresh failed after retries');
  });
});

/** Lets real I/O progress (fake timers leave setImmediate alone) until the condition holds. */
async function settle(condition: () => boolean) {
  for (let turn = 0; turn < 500 && !condition(); turn += 1) {
    await new Promise((resolve) => setImmediate(resolve));
  }
  expect(condition()).toBe(true);
}

describe('a 401 answer', () => {
  it('renews once and yields the replayed call; a second 401 is final', async () => {
    const client = await freshClient((request) => {
      if (request.path === '/api/auth/refresh') return renewed();
      if (request.path === '/api/me' && request.headers.authorization === 'Bearer new-access') {
        return { body: { data: { id: 7 } } };
      }
      return { status: 401, body: { message: 'Token expired' } };
    });
    client.setAuthTokens('old-access', 'old-refresh', inSeconds(3600));

    await expect(client.apiClient.get('/api/me')).resolves.toMatchObject({ data: { data: { id: 7 } } });

    const failure = await client.apiClient.get('/api/other').catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(client.ApiError);
    expect(failure).toMatchObject({ status: 401, message: 'Token expired' });
    expect(service.seen('/api/auth/refresh')).toHaveLength(2);
    expect(service.seen('/api/other')).toHaveLength(2);
  });

  it('is final on a public path, without any renewal', async () => {
    const client = await freshClient(() => ({ status: 401, body: { error: 'Bad credentials' } }));
    client.setAuthTokens('old-access', 'old-refresh', inSeconds(3600));

    await expect(client.apiClient.post('/api/auth/login', {})).rejects.toMatchObject({
      status: 401,
      message: 'Bad credentials',
    });
    expect(service.seen('/api/auth/refresh')).toHaveLength(0);
  });

  it('ends the session when the renewal is refused', async () => {
    const client = await freshClient((request) =>
      request.path === '/api/auth/refresh' ? renewed(403) : { status: 401 },
    );
    client.setAuthTokens('old-access', 'old-refresh', inSeconds(3600));
    client.useAuthStore.setState({ token: 'old-access', refreshToken: 'old-refresh' });
    client.queryClient.setQueryData(['classes'], ['cached']);

    await expect(client.apiClient.get('/api/classes')).rejects.toMatchObject({ status: 401 });

    expect(client.alerts).toEqual([
      {
        title: 'Session Expired',
        message: 'Your session has expired. Please log in again.',
        buttons: [{ text: 'OK' }],
      },
    ]);
    expect(client.queryClient.getQueryData(['classes'])).toBeUndefined();
    expect(client.loadPageInPlace).toHaveBeenCalledWith('/login');
    expect(client.useAuthStore.getState().token).toBeNull();
    expect(client.getInMemoryAccessToken()).toBeNull();

    await expect(client.renewAccessToken()).rejects.toThrow('Already logged out');
    expect(service.seen('/api/auth/refresh')).toHaveLength(1);
  });

  it('keeps the session when the renewal fails otherwise', async () => {
    const client = await freshClient((request) =>
      request.path === '/api/auth/refresh' ? renewed(502) : { status: 401 },
    );
    client.setAuthTokens('old-access', 'old-refresh', inSeconds(3600));

    const failure = await client.apiClient.get('/api/classes').catch((error: unknown) => error);

    expect(failure).toMatchObject({
      status: 500,
      message: 'Unable to connect to the server. Check your internet connection.',
    });
    expect((failure as Error).cause).toBeInstanceOf(client.TokenRenewalError);
    expect(client.getInMemoryAccessToken()).toBe('old-access');
    expect(client.isLoggedOut()).toBe(false);
    expect(client.alerts).toEqual([]);
  });
});

describe('request preparation', () => {
  it('never sends the bearer token to the login call, and always the current lang', async () => {
    const client = await freshClient(() => ({ body: { data: {} } }));
    client.setAuthTokens('old-access', 'old-refresh', inSeconds(3600));
    client.setApiLanguage('de');

    await client.apiClient.post('/api/auth/login', { login: 'a@b.c' }, { params: { lang: 'xx' } });
    await client.apiClient.get('/api/classes');
    await client.apiClient.get('/api/classes', { params: new URLSearchParams({ q: 'judo', lang: 'xx' }) });

    const [login, classes, search] = service.requests;
    expect(login!.headers.authorization).toBeUndefined();
    expect(login!.query.getAll('lang')).toEqual(['de']);
    expect(classes!.headers.authorization).toBe('Bearer old-access');
    expect(classes!.query.get('lang')).toBe('de');
    expect(classes!.headers['content-type']).toContain('application/json');
    expect(search!.query.toString()).toBe('q=judo&lang=de');
  });

  it('gives each write an idempotency key, kept across the replay after a 401', async () => {
    const client = await freshClient((request) => {
      if (request.path === '/api/auth/refresh') return renewed();
      if (request.headers.authorization === 'Bearer old-access') return { status: 401 };
      return { body: { data: 'ok' } };
    });
    client.setAuthTokens('old-access', 'old-refresh', inSeconds(3600));

    await client.apiClient.post('/api/classes', {});
    await client.apiClient.get('/api/classes');
    await client.runWithIdempotencyKey('mutation-key', () => client.apiClient.delete('/api/classes/3'));

    const key = (path: string, method: string) =>
      service.requests
        .filter((request) => request.path === path && request.method === method)
        .map((request) => request.headers['idempotency-key']);
    expect(key('/api/classes', 'GET')).toEqual([undefined]);
    const [first, replay] = key('/api/classes', 'POST');
    expect(first).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(replay).toBe(first);
    expect(key('/api/classes/3', 'DELETE')).toEqual(['mutation-key']);
  });
});

describe('failures become ApiError', () => {
  it.each([
    { status: 400, body: { error: 'Code expired' }, expected: { message: 'Code expired' } },
    {
      status: 400,
      body: { error: { message: 'Slot taken', code: 'SLOT_TAKEN' } },
      expected: { message: 'Slot taken', code: 'SLOT_TAKEN' },
    },
    {
      status: 422,
      body: { message: 'Invalid class', errors: { name: ['required'] } },
      expected: { message: 'Invalid class', errors: { name: ['required'] } },
    },
    { status: 418, body: undefined, expected: { message: 'An error occurred. Please try again.' } },
    {
      status: 404,
      body: { message: 'Request failed with status code 404' },
      expected: { message: 'The requested item does not exist or is no longer available.' },
    },
    {
      status: 503,
      body: {},
      expected: { message: 'The service is temporarily unavailable. Please try again in a few minutes.' },
    },
  ])('$status with $body', async ({ status, body, expected }) => {
    const client = await freshClient(() => ({ status, body }));
    await expect(client.apiClient.get('/api/things')).rejects.toMatchObject({ status, ...expected });
  });

  it('reports a refused connection and a time-out as status 500 with their own texts', async () => {
    const client = await freshClient(() => ({ hang: true }));
    await expect(client.apiClient.get('/api/things', { timeout: 50 })).rejects.toMatchObject({
      status: 500,
      message: 'The request took too long. Please try again.',
    });

    vi.stubEnv('VITE_API_BASE_URL', 'http://127.0.0.1:9');
    await expect(client.apiClient.get('/api/things')).rejects.toMatchObject({
      status: 500,
      message: 'Unable to connect to the server. Check your internet connection.',
    });
  });
});

describe('bodies, parameters and answers', () => {
  it.each([
    {
      name: 'an object goes as JSON',
      call: (client: Client) => client.apiClient.put('/api/things/1', { name: 'Dojo', tags: ['a'] }),
      type: 'application/json',
      body: '{"name":"Dojo","tags":["a"]}',
    },
    {
      name: 'a delete carries the body given as data',
      call: (client: Client) => client.apiClient.delete('/api/things/1', { data: { academyId: 4 } }),
      type: 'application/json',
      body: '{"academyId":4}',
    },
    {
      name: 'bytes go untouched',
      call: (client: Client) => client.apiClient.post('/api/things/1/file', new Uint8Array([104, 105])),
      type: undefined,
      body: 'hi',
    },
    {
      name: 'a form goes as multipart',
      call: (client: Client) => {
        const form = new FormData();
        form.append('photo', new Blob(['jpeg-bytes'], { type: 'image/jpeg' }), 'me.jpg');
        return client.apiClient.post('/api/things/1/photo', form);
      },
      type: expect.stringMatching(/^multipart\/form-data; boundary=/),
      body: expect.stringContaining('jpeg-bytes'),
    },
  ])('$name', async ({ call, type, body }) => {
    const client = await freshClient(() => ({ body: { data: 'ok' } }));
    await call(client);
    const [request] = service.requests;
    expect(request!.headers['content-type']).toEqual(type);
    expect(request!.body).toEqual(body);
  });

  it('writes lists, dates and nested values into the query and leaves out empty ones', async () => {
    const client = await freshClient(() => ({ body: { data: [] } }));
    client.setApiLanguage('fr');

    await client.apiClient.get('/api/classes?view=week', {
      params: {
        page: 2,
        active: false,
        roles: ['owner', 'professor'],
        from: new Date('2026-01-05T10:00:00Z'),
        filter: { belt: 'blue' },
        q: 'judo & jiu-jitsu',
        missing: undefined,
        none: null,
      },
    });

    const [request] = service.requests;
    expect([...request!.query]).toEqual([
      ['view', 'week'],
      ['page', '2'],
      ['active', 'false'],
      ['roles[]', 'owner'],
      ['roles[]', 'professor'],
      ['from', '2026-01-05T10:00:00.000Z'],
      ['filter', '{"belt":"blue"}'],
      ['q', 'judo & jiu-jitsu'],
      ['lang', 'fr'],
    ]);
  });

  it('reads an answer as JSON, as text when it is not JSON, and as bytes when asked', async () => {
    const client = await freshClient((request) => {
      if (request.path === '/api/empty') return { status: 204 };
      if (request.path === '/api/export') return { body: { rows: 3 } };
      return { body: { data: { id: 1 } } };
    });
    const { downloadBinary } = await import('@/services/serviceTable');

    await expect(client.apiClient.get('/api/one')).resolves.toMatchObject({
      status: 200,
      data: { data: { id: 1 } },
    });
    await expect(client.apiClient.get('/api/empty')).resolves.toMatchObject({ status: 204, data: '' });
    const bytes = await downloadBinary('/api/export');
    expect(bytes).toBeInstanceOf(ArrayBuffer);
    expect(new TextDecoder().decode(bytes)).toBe('{"rows":3}');
  });

  it('reads the failure of a binary download as the JSON error it is', async () => {
    const client = await freshClient(() => ({
      status: 403,
      body: { error: { code: 'FORBIDDEN', message: 'Not yours' } },
    }));
    const { downloadBinary } = await import('@/services/serviceTable');

    await expect(downloadBinary('/api/export')).rejects.toMatchObject({
      status: 403,
      code: 'FORBIDDEN',
      message: 'Not yours',
    });
    expect(client.isLoggedOut()).toBe(false);
  });

  it('stops a call its caller aborts, as a failure without an answer', async () => {
    const client = await freshClient(() => ({ hang: true }));
    const controller = new AbortController();

    const call = client.apiClient.get('/api/things', { signal: controller.signal });
    await settle(() => service.requests.length === 1);
    controller.abort();

    await expect(call).rejects.toMatchObject({ status: 500 });
    expect(await call.catch((error: { cause?: { kind?: string } }) => error.cause?.kind)).toBe('canceled');
  });
});

type Client = Awaited<ReturnType<typeof freshClient>>;

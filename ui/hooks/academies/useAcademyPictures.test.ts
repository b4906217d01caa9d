// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import type { FakeRoute } from '@/services/testing/fakeService';
import { freshPageAgainst, setUpFakeService } from '@/services/testing/fakeServicePage';

vi.mock('@/lib/pageLocation', () => ({ loadPageInPlace: vi.fn() }));

const service = setUpFakeService();

const ACADEMY = 7;
const LOGO = 'http://pictures.test/logo-1.jpg';
const academyAnswer = (fields: Record<string, unknown> = {}) => ({
  data: { id: ACADEMY, name: 'Dojo Sud', profilePictureUrl: LOGO, ...fields },
});

/** The picture mutations against the fake service, with the caches they write to. */
async function setUp(route: FakeRoute, held: Record<string, unknown> | null = { name: 'Dojo Sud' }) {
  freshPageAgainst(service, route);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  const { QueryClient, MutationObserver } = await import('@tanstack/react-query');
  const pictures = await import('@/hooks/academies/useAcademyPictures');
  const { setAcademyRecordSource } = await import('@/stores/profileStore');
  const queryClient = new QueryClient();
  // One entry per key the mutations may invalidate, so each invalidation can be seen; the
  // academy's own entry holds the copy the client already has, when it has one.
  const keys = [['academies'], ['academies', ACADEMY], ['user', 'academies']];
  for (const key of keys) queryClient.setQueryData(key, { seeded: true });
  if (held)
    queryClient.setQueryData(['academies', ACADEMY], { id: ACADEMY, profilePictureUrl: LOGO, ...held });
  const cached = () => {
    const record = queryClient.getQueryData<Record<string, unknown>>(['academies', ACADEMY]);
    return record && typeof record.id === 'number' ? record : null;
  };
  setAcademyRecordSource((id) => (id === ACADEMY ? ((cached() ?? undefined) as never) : undefined));
  const invalidated = () =>
    keys.filter((key) => queryClient.getQueryState(key)?.isInvalidated).map((key) => key.join('/'));
  const run = <T>(options: object, variables?: unknown) =>
    new MutationObserver(queryClient, options as never).mutate(variables as never) as Promise<T>;
  return {
    ...pictures,
    queryClient,
    invalidated,
    run,
    cached,
  };
}

const jpeg = `data:image/jpeg;base64,${Buffer.from('fake jpeg bytes').toString('base64')}`;

describe('uploading the academy logo', () => {
  it('presigns, sends the bytes to storage without the API token, attaches and caches the academy', async () => {
    const client = await setUp((request) => {
      if (request.path === `/api/academies/${ACADEMY}/photo/presign`) {
        return {
          body: { data: { presignedUrl: `${service.baseUrl}/storage/p1?sig=x`, fields: {}, photoId: 41 } },
        };
      }
      if (request.path === '/storage/p1') return { status: 200 };
      if (request.path === `/api/academies/${ACADEMY}/photo`) {
        return {
          body: {
            data: { academy: academyAnswer({ profilePictureUrl: 'http://pictures.test/41.jpg' }).data },
          },
        };
      }
      return { status: 404 };
    });
    await client.run(client.academyPictureUploadOptions(client.queryClient, 'logo', ACADEMY), jpeg);

    const [put] = service.seen('/storage/p1');
    expect(put.method).toBe('PUT');
    expect(put.headers['content-type']).toBe('image/jpeg');
    expect(put.headers.authorization).toBeUndefined();
    expect(put.query.has('lang')).toBe(false);
    expect(put.body).toBe('fake jpeg bytes');
    expect(JSON.parse(service.seen(`/api/academies/${ACADEMY}/photo`)[0].body)).toEqual({
      academyId: ACADEMY,
      photoId: 41,
    });
    expect(client.cached()?.profilePictureUrl).toBe('http://pictures.test/41.jpg');
    expect(client.invalidated()).toEqual(['academies', `academies/${ACADEMY}`, 'user/academies']);
  });

  it('fails with the storage answer when storage refuses the bytes, and changes nothing', async () => {
    const client = await setUp((request) => {
      if (request.path.endsWith('/presign')) {
        return { body: { presignedUrl: `${service.baseUrl}/storage/p2`, fields: {}, photoId: 42 } };
      }
      if (request.path === '/storage/p2') return { status: 403, body: 'signature expired' };
      return { body: academyAnswer() };
    });
    const upload = client.run(client.academyPictureUploadOptions(client.queryClient, 'logo', ACADEMY), jpeg);
    await expect(upload).rejects.toThrow(/^Upload failed: 403 Forbidden - "signature expired"$/);
    expect(service.seen(`/api/academies/${ACADEMY}/photo`)).toHaveLength(0);
    expect(client.cached()?.profilePictureUrl).toBe(LOGO);
    expect(client.invalidated()).toEqual([]);
  });

  it.each([
    ['upload', null],
    ['upload', undefined],
    ['delete', null],
  ] as const)('%s without an academy id fails before any request', async (action, academyId) => {
    const client = await setUp(() => ({ status: 500 }));
    const options =
      action === 'upload'
        ? client.academyPictureUploadOptions(client.queryClient, 'logo', academyId)
        : client.academyPictureDeleteOptions(client.queryClient, 'logo', academyId);
    await expect(client.run(options, jpeg)).rejects.toThrow('Académie introuvable');
    expect(service.requests).toHaveLength(0);
  });
});

describe('deleting an academy picture', () => {
  it('uses the academy the service answers with', async () => {
    const client = await setUp(() => ({ body: academyAnswer({ profilePictureUrl: null }) }));
    await client.run(client.academyPictureDeleteOptions(client.queryClient, 'logo', ACADEMY));
    expect(service.requests.map((request) => request.method)).toEqual(['DELETE']);
    expect(JSON.parse(service.requests[0].body)).toEqual({ academyId: ACADEMY });
    expect(client.cached()?.profilePictureUrl).toBeNull();
  });

  it('reads the academy again when the deletion is answered without a body', async () => {
    const client = await setUp((request) =>
      request.method === 'DELETE'
        ? { status: 204 }
        : { body: academyAnswer({ profilePictureUrl: null, description: 'fresh' }) },
    );
    await client.run(client.academyPictureDeleteOptions(client.queryClient, 'logo', ACADEMY));
    expect(service.requests.map((request) => `${request.method} ${request.path}`)).toEqual([
      `DELETE /api/academies/${ACADEMY}/photo`,
      `GET /api/academies/${ACADEMY}`,
    ]);
    expect(client.cached()).toMatchObject({ description: 'fresh', profilePictureUrl: null });
    expect(client.invalidated()).toEqual(['academies', `academies/${ACADEMY}`, 'user/academies']);
  });

  it.each([
    ['logo', 'photo', 'profilePictureUrl'],
    ['cover', 'cover', 'coverPictureUrl'],
  ] as const)(
    'falls back to the held copy without the %s when reading again fails',
    async (kind, segment, field) => {
      const client = await setUp(
        (request) =>
          request.method === 'DELETE' ? { status: 204 } : { status: 404, body: { message: 'gone' } },
        { name: 'Dojo Sud', coverPictureUrl: 'http://pictures.test/cover.jpg', phone: '0102' },
      );
      await client.run(client.academyPictureDeleteOptions(client.queryClient, kind, ACADEMY));
      expect(service.requests[0].path).toBe(`/api/academies/${ACADEMY}/${segment}`);
      const held = client.cached();
      expect(held?.[field]).toBeNull();
      // Only the deleted picture goes; the rest of the held copy stays.
      expect(held?.phone).toBe('0102');
      const other = field === 'profilePictureUrl' ? 'coverPictureUrl' : 'profilePictureUrl';
      expect(held?.[other]).not.toBeNull();
      expect(client.queryClient.getQueryData(['academies', ACADEMY])).toMatchObject({ [field]: null });
      expect(client.invalidated()).toEqual(['academies', `academies/${ACADEMY}`, 'user/academies']);
    },
  );

  it('without any copy of the academy only the academy lists are read again', async () => {
    const client = await setUp(
      (request) =>
        request.method === 'DELETE' ? { status: 204 } : { status: 404, body: { message: 'gone' } },
      null,
    );
    await client.run(client.academyPictureDeleteOptions(client.queryClient, 'logo', ACADEMY));
    expect(client.cached()).toBeNull();
    expect(client.invalidated()).toEqual(['academies', `academies/${ACADEMY}`]);
  });
});

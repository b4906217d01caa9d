// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import type { FakeRoute } from '@/services/testing/fakeService';
import { freshPageAgainst, setUpFakeService } from '@/services/testing/fakeServicePage';

vi.mock('@/lib/pageLocation', () => ({ loadPageInPlace: vi.fn() }));

const service = setUpFakeService();

const OLD_PHOTO = 'http://pictures.test/old.jpg';
const MEMBERSHIP = { academy_id: 3, role: 'student', status: 'validated' };

async function setUp(route: FakeRoute) {
  freshPageAgainst(service, route);
  const { QueryClient, MutationObserver } = await import('@tanstack/react-query');
  const photo = await import('@/hooks/profile/useProfilePhoto');
  const { useProfileStore } = await import('@/stores/profileStore');
  useProfileStore.getState().setUser({
    id: 5,
    email: 'ana@example.com',
    firstName: 'Ana',
    profilePictureUrl: OLD_PHOTO,
    user_roles: [MEMBERSHIP],
  } as never);
  const queryClient = new QueryClient();
  queryClient.setQueryData(['owner-users', 5], { seeded: true });
  const run = (options: object, variables?: unknown) =>
    new MutationObserver(queryClient, options as never).mutate(variables as never);
  return {
    ...photo,
    queryClient,
    run,
    user: () => useProfileStore.getState().user,
    activeAcademyId: () => useProfileStore.getState().activeAcademyId,
    usersInvalidated: () => queryClient.getQueryState(['owner-users', 5])?.isInvalidated,
  };
}

const jpeg = `data:image/jpeg;base64,${Buffer.from('photo bytes').toString('base64')}`;

describe('the user own photo', () => {
  it('uploads, stores the answered user without losing the current academy, and reads users again', async () => {
    const client = await setUp((request) => {
      if (request.path === '/api/users/me/photo/presign') {
        return {
          body: { data: { presignedUrl: `${service.baseUrl}/storage/u5`, fields: {}, photoId: 'ph-9' } },
        };
      }
      if (request.path === '/api/users/me/photo') {
        // The answer describes the user without his memberships.
        return {
          body: {
            data: {
              user: { id: 5, email: 'ana@example.com', profilePictureUrl: 'http://pictures.test/9.jpg' },
            },
          },
        };
      }
      return { status: 200 };
    });
    await client.run(client.profilePhotoUploadOptions(client.queryClient), jpeg);
    expect(service.seen('/storage/u5')[0]).toMatchObject({ method: 'PUT', body: 'photo bytes' });
    expect(JSON.parse(service.seen('/api/users/me/photo')[0].body)).toEqual({ photoId: 'ph-9' });
    expect(client.user()).toMatchObject({
      profilePictureUrl: 'http://pictures.test/9.jpg',
      firstName: 'Ana',
    });
    expect(client.user()?.user_roles).toEqual([MEMBERSHIP]);
    expect(client.activeAcademyId()).toBe(3);
    expect(client.usersInvalidated()).toBe(true);
  });

  it('a refused upload keeps the stored photo', async () => {
    const client = await setUp((request) =>
      request.path.endsWith('/presign')
        ? { body: { presignedUrl: `${service.baseUrl}/storage/u5`, photoId: 1 } }
        : { status: 413, body: { message: 'too large' } },
    );
    await expect(client.run(client.profilePhotoUploadOptions(client.queryClient), jpeg)).rejects.toThrow(
      /^Upload failed: 413 Payload Too Large - /,
    );
    expect(client.user()?.profilePictureUrl).toBe(OLD_PHOTO);
    expect(client.usersInvalidated()).toBe(false);
  });

  it('deleting clears the stored photo only once the service agreed', async () => {
    const refusing = await setUp(() => ({ status: 403, body: { message: 'nope' } }));
    await expect(refusing.run(refusing.profilePhotoDeleteOptions(refusing.queryClient))).rejects.toThrow();
    expect(refusing.user()?.profilePictureUrl).toBe(OLD_PHOTO);

    const client = await setUp(() => ({ status: 204 }));
    await client.run(client.profilePhotoDeleteOptions(client.queryClient));
    expect(service.requests.map((request) => `${request.method} ${request.path}`)).toEqual([
      'DELETE /api/users/me/photo',
    ]);
    expect(client.user()?.profilePictureUrl).toBeUndefined();
    expect(client.activeAcademyId()).toBe(3);
    expect(client.usersInvalidated()).toBe(true);
  });
});

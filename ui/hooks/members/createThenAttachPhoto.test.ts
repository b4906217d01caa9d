import { describe, expect, it, vi } from 'vitest';
import { createThenAttachPhoto } from './createThenAttachPhoto';

const member = { id: 41, firstName: 'Lina' };

describe('creating a member, then his photo', () => {
  it.each([
    { name: 'no photo chosen', attach: null, photoError: null },
    { name: 'the photo is sent', attach: () => Promise.resolve({ ok: true }), photoError: null },
    {
      name: 'the photo fails: the member is kept, with the failure',
      attach: () => Promise.reject(new Error('Upload failed: 403 Forbidden - denied')),
      photoError: 'Upload failed: 403 Forbidden - denied',
    },
    {
      name: 'a failure that is not an Error still comes back as one',
      attach: () => Promise.reject('storage unreachable'),
      photoError: 'storage unreachable',
    },
  ])('$name', async ({ attach, photoError }) => {
    const sent = attach ? vi.fn(attach) : null;
    const result = await createThenAttachPhoto(() => Promise.resolve(member), sent);
    expect(result.created).toBe(member);
    expect(result.photoError?.message ?? null).toBe(photoError);
    if (sent) expect(sent).toHaveBeenCalledWith(member);
  });

  it('sends no photo when the creation fails, and fails as the creation did', async () => {
    const attach = vi.fn(() => Promise.resolve());
    await expect(
      createThenAttachPhoto(() => Promise.reject(new Error('First name is required')), attach),
    ).rejects.toThrow('First name is required');
    expect(attach).not.toHaveBeenCalled();
  });

  it('waits for the member before sending his photo', async () => {
    const order: string[] = [];
    await createThenAttachPhoto(
      async () => {
        await new Promise((resolve) => setTimeout(resolve, 5));
        order.push('created');
        return member;
      },
      async (created) => {
        order.push(`photo for ${created.id}`);
      },
    );
    expect(order).toEqual(['created', 'photo for 41']);
  });
});

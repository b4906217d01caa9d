import { describe, expect, it } from 'vitest';
import { ApiError } from '@/services/apiError';
import { absentOn404, unwrap, unwrapList, unwrapOptional } from '@/services/serviceTable';

describe('unwrap', () => {
  it.each([
    { body: { data: [], success: true }, payload: [] },
    { body: { data: {} }, payload: {} },
    { body: { data: { id: 3 }, message: 'ok' }, payload: { id: 3 } },
    { body: [{ id: 1 }], payload: [{ id: 1 }] },
    { body: { id: 4, data: null }, payload: { id: 4, data: null } },
    { body: { count: 0, data: 0 }, payload: { count: 0, data: 0 } },
    { body: { data: '', name: 'x' }, payload: { data: '', name: 'x' } },
    { body: { data: false }, payload: { data: false } },
    { body: 'plain text', payload: 'plain text' },
  ])('$body', ({ body, payload }) => {
    expect(unwrap(body)).toEqual(payload);
  });

  it('reads an answer without a body as an empty list or as none', () => {
    for (const empty of [undefined, null, '']) {
      expect(unwrapList(empty)).toEqual([]);
      expect(unwrapOptional(empty)).toBeNull();
    }
    expect(unwrapList({ data: [1] })).toEqual([1]);
    expect(unwrapOptional({ data: { id: 1 } })).toEqual({ id: 1 });
  });
});

describe('absentOn404', () => {
  it('yields none on 404 and lets every other failure through', async () => {
    const failing = (status: number) => Promise.reject(new ApiError({ message: 'x', status }));
    await expect(absentOn404(failing(404))).resolves.toBeNull();
    await expect(absentOn404(failing(403))).rejects.toMatchObject({ status: 403 });
    await expect(absentOn404(Promise.resolve({ id: 1 }))).resolves.toEqual({ id: 1 });
  });
});

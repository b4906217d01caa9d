import { MutationObserver } from '@tanstack/react-query';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createQueryClient } from '@/lib/queryClient';
import { ApiError } from '@/services/apiError';
import { idempotencyKeyForRequest } from '@/services/idempotency';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

const failWith = (status: number) => Promise.reject(new ApiError({ message: `failed ${status}`, status }));

/** Runs the operation to its end and returns when each attempt started, relative to the first. */
async function attemptTimes(run: (attempt: () => void) => Promise<unknown>): Promise<number[]> {
  const started: number[] = [];
  const done = run(() => started.push(Date.now())).catch(() => undefined);
  await vi.runAllTimersAsync();
  await done;
  return started.map((time) => time - started[0]!);
}

describe('query retries', () => {
  it.each([
    { status: 401, times: [0] },
    { status: 403, times: [0] },
    { status: 404, times: [0] },
    { status: 500, times: [0, 1000, 3000, 7000] },
    { status: 422, times: [0, 1000, 3000, 7000] },
  ])('status $status: attempts at $times ms', async ({ status, times }) => {
    const client = createQueryClient();
    const seen = await attemptTimes((attempt) =>
      client.fetchQuery({
        queryKey: ['classes', status],
        queryFn: () => {
          attempt();
          return failWith(status);
        },
      }),
    );
    expect(seen).toEqual(times);
  });
});

describe('mutation retries', () => {
  it.each([
    { status: 422, times: [0] },
    { status: 409, times: [0] },
    { status: 503, times: [0, 1000, 3000] },
    { status: 500, times: [0, 1000, 3000] },
  ])('status $status: attempts at $times ms', async ({ status, times }) => {
    const client = createQueryClient();
    const seen = await attemptTimes((attempt) =>
      new MutationObserver(client, {
        mutationFn: () => {
          attempt();
          return failWith(status);
        },
      }).mutate(undefined),
    );
    expect(seen).toEqual(times);
  });
});

describe('idempotency keys of mutations', () => {
  it('are shared by the retries of one mutation, even after its options change, and differ between mutations', async () => {
    const client = createQueryClient();
    const keys: string[] = [];
    const failingWrite = () => {
      keys.push(idempotencyKeyForRequest());
      return failWith(503);
    };
    const observer = new MutationObserver(client, { mutationFn: failingWrite });

    const first = observer.mutate(undefined).catch(() => undefined);
    await vi.advanceTimersByTimeAsync(0);
    // A re-render hands the pending mutation fresh options, as useMutation does.
    observer.setOptions({ mutationFn: () => failingWrite() });
    await vi.runAllTimersAsync();
    await first;
    const second = observer.mutate(undefined).catch(() => undefined);
    await vi.runAllTimersAsync();
    await second;

    expect(keys).toHaveLength(6);
    expect(new Set(keys.slice(0, 3)).size).toBe(1);
    expect(new Set(keys.slice(3)).size).toBe(1);
    expect(keys[0]).not.toBe(keys[3]);
  });
});

describe('cache lifetimes', () => {
  it('keeps a result fresh for 180 s and drops an unobserved one after 600 s', async () => {
    const client = createQueryClient();
    let fetches = 0;
    const options = { queryKey: ['tasks'], queryFn: async () => ++fetches };
    await client.fetchQuery(options);

    vi.advanceTimersByTime(179_000);
    await client.fetchQuery(options);
    expect(fetches).toBe(1);
    vi.advanceTimersByTime(2_000);
    await client.fetchQuery(options);
    expect(fetches).toBe(2);

    vi.advanceTimersByTime(600_000);
    expect(client.getQueryData(['tasks'])).toBeUndefined();
  });
});

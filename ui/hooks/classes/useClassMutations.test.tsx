import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, cleanup, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { classKeys } from '@/hooks/classes/keys';
import {
  useCancelClass,
  useCreateRecurrenceRule,
  useJoinClass,
  useReactivateClass,
  useRemoveAssistantProfessor,
} from '@/hooks/classes/useClassMutations';
import { classesApi } from '@/services/classesApi';
import type { Class } from '@/services/classTypes';

vi.mock('@/services/classesApi', () => ({
  classesApi: {
    cancelClass: vi.fn(),
    reactivateClass: vi.fn(),
    joinClass: vi.fn(),
    removeAssistantProfessor: vi.fn(),
    createRecurrenceRule: vi.fn(),
  },
}));

const ACADEMY = 3;
const api = vi.mocked(classesApi);

/** A promise the test settles when it wants, to look at the cache while a request is out. */
function pending<T = void>() {
  let resolve!: (value: T) => void;
  let reject!: (error: Error) => void;
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

const cls = (id: number, fields: Partial<Class> = {}): Class => ({
  id,
  academy_id: ACADEMY,
  title: `C${id}`,
  ...fields,
});

function setUp() {
  const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false, gcTime: Infinity } } });
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={queryClient}>{children}</QueryClientProvider>
  );
  const invalidated = (key: readonly unknown[]) => queryClient.getQueryState(key)?.isInvalidated === true;
  return { queryClient, wrapper, invalidated };
}

beforeEach(() => vi.clearAllMocks());
afterEach(cleanup);

describe('cancelling and reactivating a class in the owner list', () => {
  it.each([
    {
      case: 'cancel',
      hook: useCancelClass,
      send: api.cancelClass,
      from: 'normal',
      to: 'canceled',
      vars: { classId: 2, reason: 'r' },
    },
    {
      case: 'reactivate',
      hook: useReactivateClass,
      send: api.reactivateClass,
      from: 'canceled',
      to: 'normal',
      vars: { classId: 2 },
    },
  ] as const)(
    '$case: shows the new status at once and puts the list back when refused',
    async ({ hook, send, from, to, vars }) => {
      const { queryClient, wrapper } = setUp();
      const key = classKeys.ownerClasses(ACADEMY);
      const before = [cls(1, { status: 'normal' }), cls(2, { status: from })];
      queryClient.setQueryData(key, before);
      const request = pending();
      send.mockReturnValue(request.promise);
      const { result } = renderHook(() => hook(ACADEMY), { wrapper });

      act(() => result.current.mutate(vars as never));
      await vi.waitFor(() => expect(queryClient.getQueryData<Class[]>(key)?.[1].status).toBe(to));
      expect(queryClient.getQueryData<Class[]>(key)?.[0].status).toBe('normal');

      await act(async () => {
        request.reject(new Error('refused'));
        await request.promise.catch(() => undefined);
      });
      await vi.waitFor(() => expect(result.current.isError).toBe(true));
      expect(queryClient.getQueryData<Class[]>(key)).toEqual(before);
    },
  );

  it('refreshes the owner list and the class lists once the service agreed', async () => {
    const { queryClient, wrapper, invalidated } = setUp();
    const other = classKeys.ownerClasses(ACADEMY + 1);
    queryClient.setQueryData(classKeys.ownerClasses(ACADEMY), [cls(2)]);
    queryClient.setQueryData(classKeys.academy(ACADEMY, 'a', 'b', 50), [cls(2)]);
    queryClient.setQueryData(other, [cls(9)]);
    api.cancelClass.mockResolvedValue(undefined);
    const { result } = renderHook(() => useCancelClass(ACADEMY), { wrapper });
    await act(() => result.current.mutateAsync({ classId: 2, reason: 'r' }));
    expect(queryClient.getQueryData<Class[]>(classKeys.ownerClasses(ACADEMY))?.[0].status).toBe('canceled');
    expect(invalidated(classKeys.ownerClasses(ACADEMY))).toBe(true);
    expect(invalidated(classKeys.academy(ACADEMY, 'a', 'b', 50))).toBe(true);
    expect(invalidated(other)).toBe(false);
  });
});

describe('joining a class', () => {
  it('marks the class booked in every cached class list and leaves the rest alone', async () => {
    const { queryClient, wrapper } = setUp();
    const lists = [classKeys.academy(ACADEMY, 'a', 'b', 50), classKeys.everyAcademy()];
    for (const key of lists) queryClient.setQueryData(key, [cls(1), cls(5, { is_enrolled: false })]);
    const single = classKeys.detail(ACADEMY, 5);
    queryClient.setQueryData(single, cls(5));
    api.joinClass.mockResolvedValue(undefined);
    const { result } = renderHook(() => useJoinClass(), { wrapper });
    await act(() => result.current.mutateAsync(5));
    for (const key of lists) {
      const [first, joined] = queryClient.getQueryData<Class[]>(key) ?? [];
      expect(joined).toMatchObject({ id: 5, is_enrolled: true, enrollment_status: 'booked' });
      expect(first.is_enrolled).toBeUndefined();
    }
    // A single record is not a list: it is read again rather than patched.
    expect(queryClient.getQueryData(single)).toEqual(cls(5));
  });
});

describe('removing an assistant', () => {
  it('drops him from the cached list at once and restores the list when refused', async () => {
    const { queryClient, wrapper } = setUp();
    const key = classKeys.assistantProfessors(8);
    const before = { assistants: [{ userId: 11 }, { id: 12 }], total: 2 };
    queryClient.setQueryData(key, before);
    const request = pending();
    api.removeAssistantProfessor.mockReturnValue(request.promise);
    const { result } = renderHook(() => useRemoveAssistantProfessor(ACADEMY), { wrapper });
    act(() => result.current.mutate({ classId: 8, userId: 12 }));
    await vi.waitFor(() =>
      expect(queryClient.getQueryData(key)).toEqual({ assistants: [{ userId: 11 }], total: 1 }),
    );
    await act(async () => {
      request.reject(new Error('refused'));
      await request.promise.catch(() => undefined);
    });
    await vi.waitFor(() => expect(queryClient.getQueryData(key)).toEqual(before));
  });
});

describe('saving a rule', () => {
  it("refreshes the academy's rules and classes, not another academy's", async () => {
    const { queryClient, wrapper, invalidated } = setUp();
    const refreshed = [
      classKeys.recurrenceRules(ACADEMY),
      classKeys.ownerRecurrenceRules(ACADEMY),
      classKeys.ownerClasses(ACADEMY),
      classKeys.academy(ACADEMY, 'a', 'b', 50),
    ];
    const untouched = [classKeys.recurrenceRules(ACADEMY + 1), classKeys.ownerClasses(ACADEMY + 1)];
    for (const key of [...refreshed, ...untouched]) queryClient.setQueryData(key, []);
    api.createRecurrenceRule.mockResolvedValue({ id: 1 } as never);
    const { result } = renderHook(() => useCreateRecurrenceRule(ACADEMY), { wrapper });
    await act(() => result.current.mutateAsync({} as never));
    expect(refreshed.map(invalidated)).toEqual(refreshed.map(() => true));
    expect(untouched.map(invalidated)).toEqual(untouched.map(() => false));
  });
});

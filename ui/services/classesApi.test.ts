// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import type { FakeRoute } from '@/services/testing/fakeService';
import { freshPageAgainst, memoryStorage, setUpFakeService } from '@/services/testing/fakeServicePage';

vi.mock('@/lib/pageLocation', () => ({ loadPageInPlace: vi.fn() }));

const service = setUpFakeService();

async function api(route: FakeRoute = () => ({ body: { data: [] } })) {
  freshPageAgainst(service, route);
  vi.stubGlobal('localStorage', memoryStorage());
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  return (await import('@/services/classesApi')).classesApi;
}

const withoutLanguage = (query: URLSearchParams) => {
  const copy = new URLSearchParams(query);
  copy.delete('lang');
  return Object.fromEntries(copy);
};

describe('the classes service table', () => {
  it.each([
    {
      case: 'create',
      call: (a: Awaited<ReturnType<typeof api>>) => a.createRecurrenceRule(null, {} as never),
    },
    { case: 'list', call: (a: Awaited<ReturnType<typeof api>>) => a.getRecurrenceRules(undefined) },
    {
      case: 'class from a rule',
      call: (a: Awaited<ReturnType<typeof api>>) => a.createClassFromRecurrence(null, 1, 'x'),
    },
    {
      case: 'auto-enrolment',
      call: (a: Awaited<ReturnType<typeof api>>) => a.addAutoEnrollStudent(null, 1, 2),
    },
  ])('refuses a rule operation without an academy before asking anything: $case', async ({ call }) => {
    const classesApi = await api();
    await expect(call(classesApi)).rejects.toThrow('No academy ID available');
    expect(service.requests).toHaveLength(0);
  });

  it('sends only the list options that are given', async () => {
    const classesApi = await api();
    await classesApi.getClassesByAcademy(4);
    await classesApi.getClassesByAcademy(4, { start_date: '2026-12-01', per_page: 50, rated_filter: '' });
    const [bare, dated] = service.seen('/api/academies/4/classes');
    expect(withoutLanguage(bare.query)).toEqual({});
    expect(withoutLanguage(dated.query)).toEqual({ start_date: '2026-12-01', per_page: '50' });
  });

  it('unwraps {data} answers, and keeps the user classes page whole', async () => {
    const classesApi = await api((request) =>
      request.path.endsWith('/users/9/classes')
        ? { body: { data: [{ id: 1 }], meta: { total: 31 } } }
        : { body: { data: { id: 77, title: 'Judo' } } },
    );
    await expect(classesApi.getClassById(4, 77)).resolves.toEqual({ id: 77, title: 'Judo' });
    await expect(classesApi.getUserClasses(4, 9, { page: 2 })).resolves.toEqual({
      data: [{ id: 1 }],
      meta: { total: 31 },
    });
  });

  it('cancels a class of a rule with its reason in the body, and without a body when none is given', async () => {
    const classesApi = await api(() => ({ status: 204 }));
    await classesApi.cancelClassFromRule(4, 6, 80, 'Canceled by owner');
    await classesApi.cancelClassFromRule(4, 6, 81);
    const [withReason] = service.seen('/api/academies/4/recurrence-rules/6/classes/80');
    const [bare] = service.seen('/api/academies/4/recurrence-rules/6/classes/81');
    expect(withReason.method).toBe('DELETE');
    expect(JSON.parse(withReason.body)).toEqual({ reason: 'Canceled by owner' });
    expect(bare.body).toBe('');
  });
});

import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useBeltLabel, useGrades } from '@/hooks/grades/useGrades';
import { applyCatalogLanguage } from '@/i18n/i18n';
import { usePreloadGrades } from '@/hooks/grades/usePreloadGrades';
import { useGraduatableSports, useSports } from '@/hooks/grades/useSports';
import { setApiLanguage } from '@/services/apiSession';
import { gradesApi, type Grade } from '@/services/gradesApi';
import { graduationsApi, type Sport } from '@/services/graduationsApi';
import { useLanguageStore } from '@/stores/languageStore';
import { REFERENCE_DATA_STORAGE_KEY, useReferenceDataStore } from '@/stores/referenceDataStore';

const jjb: Sport = { id: 1, name: 'Brazilian Jiu-Jitsu', slug: 'jjb', canGraduate: true };
const judo: Sport = { id: 2, name: 'Judo', slug: 'judo', canGraduate: true };
const mma: Sport = { id: 3, name: 'MMA', slug: 'mma', canGraduate: false };

const blue = (name: string): Grade => ({
  id: 10,
  code: 'Blue',
  name,
  stripes: 0,
  sortOrder: 5,
  primaryColor: '#3B82F6',
  isChildGrade: false,
  isAdultGrade: true,
});

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((ok, ko) => {
    resolve = ok;
    reject = ko;
  });
  return { promise, resolve, reject };
}

function wrapper() {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return {
    client,
    Wrapper: ({ children }: { children: ReactNode }) => (
      <QueryClientProvider client={client}>{children}</QueryClientProvider>
    ),
  };
}

function speak(language: 'en' | 'fr') {
  useLanguageStore.setState({ currentLanguage: language });
  setApiLanguage(language);
}

/** What a previous run left in local storage, loaded as at start. */
async function restart(state: Record<string, unknown>) {
  // Emptying the store first: every change of the store is written to local storage.
  useReferenceDataStore.setState({ sports: null, gradesBySlug: {}, federations: null });
  localStorage.setItem(REFERENCE_DATA_STORAGE_KEY, JSON.stringify({ state, version: 0 }));
  await useReferenceDataStore.persist.rehydrate();
}

const stored = () => JSON.parse(localStorage.getItem(REFERENCE_DATA_STORAGE_KEY) ?? 'null');

beforeEach(() => {
  localStorage.clear();
  useReferenceDataStore.setState({ sports: null, gradesBySlug: {}, federations: null });
  speak('en');
});
afterEach(() => vi.restoreAllMocks());

describe('the sports list and its stored copy', () => {
  it('shows the stored list while the service answers, then keeps and stores the new answer', async () => {
    await restart({ sports: [jjb], gradesBySlug: {}, federations: null });
    const answer = deferred<Sport[]>();
    vi.spyOn(graduationsApi, 'getSports').mockReturnValue(answer.promise);
    const { Wrapper } = wrapper();

    const { result } = renderHook(() => useSports(), { wrapper: Wrapper });
    expect(result.current.data).toEqual([jjb]);
    expect(result.current.isFetching).toBe(true);

    await act(async () => answer.resolve([jjb, judo, mma]));
    await waitFor(() => expect(result.current.data).toEqual([jjb, judo, mma]));
    expect(useReferenceDataStore.getState().sports).toEqual([jjb, judo, mma]);
    expect(stored()).toEqual({
      state: { sports: [jjb, judo, mma], gradesBySlug: {}, federations: null },
      version: 0,
    });
  });

  it('keeps showing the stored list when the service fails', async () => {
    await restart({ sports: [jjb, mma] });
    vi.spyOn(graduationsApi, 'getSports').mockRejectedValue(new Error('offline'));
    const { Wrapper } = wrapper();

    const { result } = renderHook(() => useGraduatableSports(), { wrapper: Wrapper });
    await waitFor(() => expect(result.current.isFetching).toBe(false));
    expect(result.current.data).toEqual([jjb]);
    expect(useReferenceDataStore.getState().sports).toEqual([jjb, mma]);
  });

  it('reads a damaged stored entry as no lists at all', async () => {
    await restart({ sports: 'oops', gradesBySlug: [1, 2] });
    expect(useReferenceDataStore.getState()).toMatchObject({ sports: null, gradesBySlug: {} });
  });
});

describe('the grades of a sport, per language', () => {
  it('keeps each language’s ladder apart and seeds the query of the current one', async () => {
    const getGrades = vi
      .spyOn(gradesApi, 'getGradesBySport')
      .mockImplementation(async () => [
        blue(useLanguageStore.getState().currentLanguage === 'fr' ? 'Bleue' : 'Blue'),
      ]);
    const { Wrapper } = wrapper();

    const english = renderHook(() => useGrades('jjb'), { wrapper: Wrapper });
    await waitFor(() => expect(english.result.current.data?.[0].name).toBe('Blue'));
    english.unmount();

    speak('fr');
    const french = renderHook(() => useGrades('jjb'), { wrapper: Wrapper });
    await waitFor(() => expect(french.result.current.data?.[0].name).toBe('Bleue'));
    expect(stored().state.gradesBySlug).toEqual({ jjb: { en: [blue('Blue')], fr: [blue('Bleue')] } });
    french.unmount();

    // After a restart, in English again, the stored English ladder shows before any answer.
    await restart(stored().state);
    getGrades.mockReturnValue(new Promise(() => undefined));
    speak('en');
    const again = renderHook(() => useGrades('jjb'), { wrapper: wrapper().Wrapper });
    expect(again.result.current.data?.[0].name).toBe('Blue');
  });

  it('files an answer in the language the request carried, not the one the screen already shows', async () => {
    vi.spyOn(gradesApi, 'getGradesBySport').mockResolvedValue([blue('Bleue')]);
    useLanguageStore.setState({ currentLanguage: 'en' });
    setApiLanguage('fr');
    const { Wrapper } = wrapper();

    const { result } = renderHook(() => useGrades('jjb'), { wrapper: Wrapper });
    await waitFor(() => expect(result.current.isError).toBe(true));
    expect(result.current.data).toBeUndefined();
    expect(useReferenceDataStore.getState().gradesBySlug).toEqual({ jjb: { fr: [blue('Bleue')] } });
  });
});

describe('preloading the grades at start', () => {
  it('fetches the ladder of every sport that has one, in the current language', async () => {
    vi.spyOn(graduationsApi, 'getSports').mockResolvedValue([jjb, judo, mma]);
    const getGrades = vi.spyOn(gradesApi, 'getGradesBySport').mockResolvedValue([blue('Blue')]);
    const { Wrapper, client } = wrapper();

    renderHook(() => usePreloadGrades(), { wrapper: Wrapper });
    await waitFor(() => expect(Object.keys(useReferenceDataStore.getState().gradesBySlug)).toHaveLength(2));
    expect(getGrades.mock.calls.map(([slug]) => slug).sort()).toEqual(['jjb', 'judo']);
    expect(client.getQueryData(['grades', 'judo', 'en'])).toEqual([blue('Blue')]);
  });
});

describe('the label of a belt code', () => {
  it('takes the stored grade name in the current language, else the belt table, else the code', async () => {
    await applyCatalogLanguage('en');
    useReferenceDataStore.getState().setGrades('jjb', 'fr', [blue('Bleue')]);
    const { result } = renderHook(() => useBeltLabel());
    expect(['Blue', 'Black3', 'Kimono'].map(result.current)).toEqual(['Blue', 'Black 3rd degree', 'Kimono']);

    await act(async () => useReferenceDataStore.getState().setGrades('jjb', 'en', [blue('Blue belt')]));
    expect(result.current('Blue')).toBe('Blue belt');
  });
});

import { QueryClient } from '@tanstack/react-query';
import { createMemoryHistory, createRootRoute, createRouter, RouterProvider } from '@tanstack/react-router';
import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { JoinAcademyForm } from '@/components/academies/JoinAcademyForm';
import { renderWithProviders, setUpScreenTests } from '@/components/testing/render';
import { setAlertPresenter, type AlertRequest } from '@/lib/alerts';
import { academiesApi } from '@/services/academiesApi';
import { ApiError } from '@/services/apiError';
import { getMessageForStatusCode } from '@/services/errorMessages';
import { checkJoinCode, joinFailure } from '@/utils/joinAcademyForm';

setUpScreenTests();

describe('checking the typed code', () => {
  it.each([
    { typed: '', outcome: { ok: false, error: { key: 'validation:academyCode.required' } } },
    { typed: '    ', outcome: { ok: false, error: { key: 'validation:academyCode.required' } } },
    { typed: ' AB1 ', outcome: { ok: false, error: { key: 'validation:academyCode.minLength', min: 4 } } },
    { typed: 'AB12', outcome: { ok: true, code: 'AB12' } },
    { typed: '  ab12 cd \n', outcome: { ok: true, code: 'ab12 cd' } },
  ])('"$typed"', ({ typed, outcome }) => {
    expect(checkJoinCode(typed)).toEqual(outcome);
  });
});

const failure = (status: number, message = getMessageForStatusCode(status)) =>
  new ApiError({ message, status });

describe('where a failed join is told', () => {
  it.each([
    {
      case: 'unknown code without a word of the service',
      error: () => failure(404),
      told: { placement: 'field', message: 'Invalid code. Check the code with your professor.' },
    },
    {
      case: 'refused code without a word of the service',
      error: () => failure(400),
      told: { placement: 'field', message: 'Invalid code. Check the code with your professor.' },
    },
    {
      case: 'refused code explained by the service',
      error: () => failure(400, 'This academy is not accepting members'),
      told: { placement: 'field', message: 'This academy is not accepting members' },
    },
    {
      case: 'already a member',
      error: () => failure(409),
      told: { placement: 'alert', message: 'You are already a member of an academy.' },
    },
    {
      case: 'service down',
      error: () => failure(503),
      told: {
        placement: 'alert',
        message: 'The service is temporarily unavailable. Please try again in a few minutes.',
      },
    },
    {
      case: 'no answer at all',
      error: () =>
        new ApiError({
          message: 'Unable to connect to the server. Check your internet connection.',
          status: 500,
        }),
      told: {
        placement: 'alert',
        message: 'Unable to connect to the server. Check your internet connection.',
      },
    },
  ])('$case', ({ error, told }) => {
    expect(joinFailure(error())).toEqual(told);
  });
});

function renderForm(initialCode = '') {
  const rootRoute = createRootRoute({ component: () => <JoinAcademyForm initialCode={initialCode} /> });
  const router = createRouter({
    routeTree: rootRoute,
    history: createMemoryHistory({ initialEntries: ['/join-academy'] }),
  });
  const queryClient = new QueryClient({ defaultOptions: { mutations: { retry: false } } });
  const alerts: AlertRequest[] = [];
  const restore = setAlertPresenter((request) => alerts.push(request));
  renderWithProviders(<RouterProvider router={router} />, { queryClient });
  return { alerts, restore };
}

async function submit(code: string) {
  const input = await screen.findByLabelText('Academy code *');
  fireEvent.change(input, { target: { value: code } });
  await act(async () => {
    fireEvent.click(screen.getByRole('button', { name: 'Join' }));
  });
}

describe('the join form', () => {
  it('refuses a code of three characters after trimming without asking the service', async () => {
    const join = vi.spyOn(academiesApi, 'joinAcademyWithCode');
    const { restore } = renderForm();
    await submit('  AB1  ');
    await screen.findByText('Code must be at least 4 characters');
    expect(join).not.toHaveBeenCalled();
    restore();
  });

  it('sends the code trimmed, prefilled from the link', async () => {
    const join = vi.spyOn(academiesApi, 'joinAcademyWithCode').mockRejectedValue(failure(404));
    const { restore } = renderForm('LINK42');
    expect(((await screen.findByLabelText('Academy code *')) as HTMLInputElement).value).toBe('LINK42');
    await submit('  ZX9Q7  ');
    await waitFor(() => expect(join).toHaveBeenCalledWith('ZX9Q7'));
    restore();
  });

  it.each([
    { status: 404, field: 'Invalid code. Check the code with your professor.', alert: null },
    { status: 409, field: null, alert: 'You are already a member of an academy.' },
  ])(
    'shows a $status failure under the field: $field, as an alert: $alert',
    async ({ status, field, alert }) => {
      vi.spyOn(academiesApi, 'joinAcademyWithCode').mockRejectedValue(failure(status));
      const { alerts, restore } = renderForm();
      await submit('ABCD');
      if (field) {
        await screen.findByText(field);
        expect(alerts).toEqual([]);
      } else {
        await waitFor(() => expect(alerts).toEqual([{ title: 'Error', message: alert }]));
        expect(screen.queryByText(alert!)).toBeNull();
      }
      // The code stays for a retry; typing clears the error.
      const input = screen.getByLabelText('Academy code *') as HTMLInputElement;
      expect(input.value).toBe('ABCD');
      if (field) {
        fireEvent.change(input, { target: { value: 'ABCDE' } });
        expect(screen.queryByText(field)).toBeNull();
      }
      restore();
    },
  );
});

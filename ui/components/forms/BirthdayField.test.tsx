import { fireEvent, screen } from '@testing-library/react';
import { useState } from 'react';
import { describe, expect, it } from 'vitest';
import { BirthdayField } from '@/components/forms/BirthdayField';
import { renderWithProviders, setUpScreenTests } from '@/components/testing/render';

setUpScreenTests();

function Field({ initial, now }: { initial: string; now: Date }) {
  const [value, setValue] = useState(initial);
  return (
    <>
      <BirthdayField label="Date of birth" value={value} onChange={setValue} now={now} />
      <output data-testid="value">{value}</output>
    </>
  );
}

const openPicker = () => fireEvent.click(screen.getByRole('textbox', { name: /Date of birth/ }));

describe('birthday picker', () => {
  it.each([
    { case: 'empty field', initial: '', month: 'July 2000' },
    { case: 'chosen date', initial: '1990-05-01', month: 'May 1990' },
  ])('opens on the month of the $case', async ({ initial, month }) => {
    renderWithProviders(<Field initial={initial} now={new Date('2026-12-16T12:00:00Z')} />);
    openPicker();
    expect(await screen.findByRole('button', { name: month })).toBeTruthy();
  });

  it('yields the picked day as YYYY-MM-DD', async () => {
    renderWithProviders(<Field initial="" now={new Date('2026-12-16T12:00:00Z')} />);
    openPicker();
    fireEvent.click(await screen.findByRole('button', { name: '15 July 2000' }));
    expect(screen.getByTestId('value').textContent).toBe('2000-07-15');
  });

  it('takes a date typed as YYYY-MM-DD', () => {
    renderWithProviders(<Field initial="" now={new Date('2026-12-16T12:00:00Z')} />);
    fireEvent.change(screen.getByRole('textbox', { name: /Date of birth/ }), {
      target: { value: '1985-03-02' },
    });
    expect(screen.getByTestId('value').textContent).toBe('1985-03-02');
  });

  it('cannot pick a day less than two years before today', async () => {
    renderWithProviders(<Field initial="2024-12-01" now={new Date('2026-12-16T12:00:00Z')} />);
    openPicker();
    await screen.findByRole('button', { name: 'December 2024' });
    const day = (label: string) => document.querySelector(`[aria-label="${label}"]`);
    expect(day('16 December 2024')?.hasAttribute('data-disabled')).toBe(false);
    expect(day('17 December 2024')?.hasAttribute('data-disabled')).toBe(true);
  });
});

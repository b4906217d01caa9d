import { QueryClient } from '@tanstack/react-query';
import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { renderWithProviders, setUpScreenTests } from '@/components/testing/render';
import { addressesApi } from '@/services/addressesApi';
import { GooglePlacesApiError, type PlacePrediction } from '@/services/places/types';
import { PlaceSearchPanel, SEARCH_DEBOUNCE_MS } from './PlaceSearchPanel';

setUpScreenTests();

function renderPanel() {
  const onChoose = vi.fn<(place: PlacePrediction) => void>();
  const client = new QueryClient();
  renderWithProviders(<PlaceSearchPanel onChoose={onChoose} />, { queryClient: client });
  const type = (text: string) =>
    fireEvent.change(screen.getByTestId('place-search-input'), { target: { value: text } });
  return { onChoose, type };
}

const pause = (ms: number) => act(() => new Promise((resolve) => setTimeout(resolve, ms)));

describe('the place search screen', { timeout: 15_000 }, () => {
  it('searches only once eight characters are typed and the typing pauses', async () => {
    const autocomplete = vi.spyOn(addressesApi, 'autocomplete');
    const { type, onChoose } = renderPanel();
    expect(screen.getByText('Start typing to search for an address')).toBeTruthy();

    type('Lyon 69');
    await pause(SEARCH_DEBOUNCE_MS + 200);
    expect(autocomplete).not.toHaveBeenCalled();

    type('Lyon 690');
    await pause(SEARCH_DEBOUNCE_MS / 2);
    expect(autocomplete).not.toHaveBeenCalled();
    await waitFor(() => expect(screen.getAllByTestId('place-suggestion').length).toBeGreaterThan(0), {
      timeout: 2000,
    });
    expect(autocomplete).toHaveBeenCalledTimes(1);
    expect(autocomplete.mock.calls[0]![0]).toBe('Lyon 690');
    expect(screen.getByText('Address not found? Enter manually')).toBeTruthy();

    fireEvent.click(screen.getAllByTestId('place-suggestion')[0]!);
    await waitFor(() => expect(onChoose).toHaveBeenCalledTimes(1));
    expect(onChoose.mock.calls[0]![0]).toMatchObject({
      main_text: 'Lyon',
      details: { city: 'Lyon', country_code: 'FR', latitude: 45.764 },
    });
  });

  it('offers the manual entry when the search fails, and a city alone is enough', async () => {
    vi.spyOn(addressesApi, 'autocomplete').mockRejectedValue(new GooglePlacesApiError('OVER_QUERY_LIMIT'));
    const { type, onChoose } = renderPanel();
    type('4 chemin des Vignes');
    await screen.findByText('Search service unavailable', undefined, { timeout: 2500 });
    expect(screen.getByText('No results found')).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: 'Enter manually' }));
    const street = screen.getByLabelText('Street and number') as HTMLInputElement;
    expect(street.value).toBe('4 chemin des Vignes');
    const confirm = screen.getByRole('button', { name: 'Confirm address' }) as HTMLButtonElement;
    fireEvent.change(street, { target: { value: '' } });
    expect(confirm.disabled).toBe(true);
    fireEvent.change(screen.getByLabelText('City'), { target: { value: 'Montagnac' } });
    expect(confirm.disabled).toBe(false);
    fireEvent.click(confirm);
    expect(onChoose).toHaveBeenCalledWith(
      expect.objectContaining({
        place_id: expect.stringMatching(/^MANUAL_\d+$/),
        description: 'Montagnac',
        details: expect.objectContaining({ latitude: null, longitude: null, city: 'Montagnac' }),
      }),
    );
  });

  it('says so when nothing matches', async () => {
    const { type } = renderPanel();
    type('Nowhere at all');
    await screen.findByText('No results found', undefined, { timeout: 2500 });
    expect(screen.getByRole('button', { name: 'Enter manually' })).toBeTruthy();
  });
});

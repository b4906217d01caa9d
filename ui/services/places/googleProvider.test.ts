import { describe, expect, it, vi } from 'vitest';
import { createGooglePlacesProvider } from './googleProvider';

/** A stand-in for Google's answers: the real service cannot be reached from tests. */
function answering(status: number, body: unknown) {
  return vi.fn<typeof fetch>(async () => new Response(JSON.stringify(body), { status }));
}

describe('online place search', () => {
  it('maps suggestions and sends the session and language', async () => {
    const fetchImpl = answering(200, {
      suggestions: [
        {
          placePrediction: {
            placeId: 'abc',
            text: { text: '12 Rue de la Paix, Paris, France' },
            structuredFormat: {
              mainText: { text: '12 Rue de la Paix' },
              secondaryText: { text: 'Paris, France' },
            },
          },
        },
        { queryPrediction: { text: { text: 'ignored' } } },
      ],
    });
    const provider = createGooglePlacesProvider('key', fetchImpl);
    const token = provider.generateSessionToken();
    await expect(provider.autocomplete('12 rue de la Paix', token)).resolves.toEqual([
      {
        place_id: 'abc',
        description: '12 Rue de la Paix, Paris, France',
        main_text: '12 Rue de la Paix',
        secondary_text: 'Paris, France',
      },
    ]);
    const [, init] = fetchImpl.mock.calls[0]!;
    expect(JSON.parse(init!.body as string)).toEqual({
      input: '12 rue de la Paix',
      languageCode: 'fr',
      sessionToken: token._id,
    });
  });

  it('reports a refusal with its status', async () => {
    const provider = createGooglePlacesProvider(
      'key',
      answering(403, { error: { code: 403, status: 'PERMISSION_DENIED' } }),
    );
    await expect(provider.autocomplete('12 rue de la Paix')).rejects.toThrow(
      'Google Places API error: PERMISSION_DENIED',
    );
  });

  it('maps details and yields nothing when they fail', async () => {
    const provider = createGooglePlacesProvider(
      'key',
      answering(200, {
        formattedAddress: '12 Rue de la Paix, 75002 Paris, France',
        location: { latitude: 48.869, longitude: 2.331 },
        displayName: { text: '12 Rue de la Paix' },
        addressComponents: [
          { longText: '12', shortText: '12', types: ['street_number'] },
          { longText: 'Rue de la Paix', shortText: 'Rue de la Paix', types: ['route'] },
          { longText: 'Paris', shortText: 'Paris', types: ['locality', 'political'] },
          { longText: '75002', shortText: '75002', types: ['postal_code'] },
          { longText: 'France', shortText: 'FR', types: ['country', 'political'] },
        ],
      }),
    );
    await expect(provider.getPlaceDetails('abc')).resolves.toEqual({
      formatted_address: '12 Rue de la Paix, 75002 Paris, France',
      latitude: 48.869,
      longitude: 2.331,
      street_number: '12',
      street_name: 'Rue de la Paix',
      city: 'Paris',
      postal_code: '75002',
      country: 'France',
      country_code: 'FR',
      name: '12 Rue de la Paix',
    });
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const failing = createGooglePlacesProvider('key', answering(404, { error: { status: 'NOT_FOUND' } }));
    await expect(failing.getPlaceDetails('abc')).resolves.toBeNull();
  });
});

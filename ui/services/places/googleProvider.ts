import { getApiLanguage } from '@/services/apiSession';
import { newPlaceSessionToken } from './sessionToken';
import {
  GooglePlacesApiError,
  type PlaceDetails,
  type PlacePrediction,
  type PlaceSearchProvider,
  type PlaceSessionToken,
} from './types';

/**
 * Google's Places web service, called over HTTPS with fetch (its browser library is never
 * loaded). Chosen only when an API key is configured at build time; the key is a browser key
 * that Google restricts to our origins, like any key a web page uses.
 */
const PLACES_HOST = 'https://places.googleapis.com/v1';
const DETAILS_FIELDS = 'formattedAddress,addressComponents,location,displayName';

interface AddressComponent {
  longText?: string;
  shortText?: string;
  types?: string[];
}

interface PlaceAnswer {
  formattedAddress?: string;
  addressComponents?: AddressComponent[];
  location?: { latitude?: number; longitude?: number };
  displayName?: { text?: string };
}

interface Suggestion {
  placePrediction?: {
    placeId?: string;
    text?: { text?: string };
    structuredFormat?: { mainText?: { text?: string }; secondaryText?: { text?: string } };
  };
}

/** The service's session id for a screen's token: our own id, kept on the token once made. */
function sessionOf(token?: PlaceSessionToken | null): string | undefined {
  if (!token) return undefined;
  if (typeof token._token !== 'string') token._token = token._id.slice(0, 36);
  return token._token as string;
}

async function failureStatus(response: Response): Promise<string> {
  try {
    const body = (await response.json()) as { error?: { status?: string } };
    return body.error?.status || `HTTP_${response.status}`;
  } catch {
    return `HTTP_${response.status}`;
  }
}

export function mapPlaceAnswer(place: PlaceAnswer): PlaceDetails {
  const components = place.addressComponents ?? [];
  const find = (type: string) => components.find((component) => component.types?.includes(type));
  const text = (type: string) => find(type)?.longText ?? '';
  const country = find('country');
  return {
    formatted_address: place.formattedAddress ?? '',
    latitude: place.location?.latitude ?? null,
    longitude: place.location?.longitude ?? null,
    street_number: text('street_number'),
    street_name: text('route'),
    city: text('locality') || text('postal_town'),
    postal_code: text('postal_code'),
    country: country?.longText || country?.shortText || '',
    country_code: country?.shortText ?? '',
    name: place.displayName?.text ?? '',
  };
}

export function createGooglePlacesProvider(
  apiKey: string,
  fetchImpl: typeof fetch = fetch,
): PlaceSearchProvider {
  return {
    label: 'Google Places',
    generateSessionToken: () => newPlaceSessionToken(),

    async autocomplete(input, token) {
      let response: Response;
      try {
        response = await fetchImpl(`${PLACES_HOST}/places:autocomplete`, {
          method: 'POST',
          headers: { 'Content-Type': 'application/json', 'X-Goog-Api-Key': apiKey },
          body: JSON.stringify({ input, languageCode: getApiLanguage(), sessionToken: sessionOf(token) }),
        });
      } catch {
        throw new GooglePlacesApiError('UNKNOWN_ERROR');
      }
      if (!response.ok) throw new GooglePlacesApiError(await failureStatus(response));
      const body = (await response.json().catch(() => ({}))) as { suggestions?: Suggestion[] };
      return (body.suggestions ?? []).flatMap(({ placePrediction: p }): PlacePrediction[] =>
        p?.placeId
          ? [
              {
                place_id: p.placeId,
                description: p.text?.text ?? '',
                main_text: p.structuredFormat?.mainText?.text ?? '',
                secondary_text: p.structuredFormat?.secondaryText?.text ?? '',
              },
            ]
          : [],
      );
    },

    async getPlaceDetails(placeId, token) {
      try {
        const query = new URLSearchParams({ languageCode: getApiLanguage() });
        const session = sessionOf(token);
        if (session) query.set('sessionToken', session);
        const response = await fetchImpl(
          `${PLACES_HOST}/places/${encodeURIComponent(placeId)}?${query.toString()}`,
          { headers: { 'X-Goog-Api-Key': apiKey, 'X-Goog-FieldMask': DETAILS_FIELDS } },
        );
        if (!response.ok) throw new GooglePlacesApiError(await failureStatus(response));
        return mapPlaceAnswer((await response.json()) as PlaceAnswer);
      } catch (error) {
        console.error('Google Place Details error:', error);
        return null;
      }
    },
  };
}

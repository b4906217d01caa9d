/**
 * What a place search yields once a suggestion is resolved. Coordinates are null when unknown
 * (a hand-typed address): 0,0 is a real point at sea, and a map would put the place there.
 */
export interface PlaceDetails {
  formatted_address: string;
  latitude: number | null;
  longitude: number | null;
  street_number: string;
  street_name: string;
  city: string;
  postal_code: string;
  /** Long name, e.g. "France". */
  country: string;
  /** ISO 3166-1 alpha-2, e.g. "FR". */
  country_code: string;
  /** The place's own name: the street address, or the city when none was typed. */
  name: string;
}

/** One suggestion; `details` is filled once the user chose it. */
export interface PlacePrediction {
  place_id: string;
  description: string;
  main_text: string;
  secondary_text: string;
  details?: PlaceDetails;
}

/**
 * Groups the keystrokes of one search screen with the details call that ends it (online
 * providers bill such a session once). `_token` is the provider's own session object, made on
 * first use.
 */
export interface PlaceSessionToken {
  _id: string;
  _token?: unknown;
}

export interface PlaceSearchProvider {
  /** Short name used in error messages ("<label> API error: STATUS"). */
  readonly label: string;
  generateSessionToken(): PlaceSessionToken;
  /** Suggestions for the typed text; an empty list when nothing matches. Fails with `GooglePlacesApiError`. */
  autocomplete(input: string, token?: PlaceSessionToken | null): Promise<PlacePrediction[]>;
  /** The details of a suggestion, or null when they cannot be had (never fails). */
  getPlaceDetails(placeId: string, token?: PlaceSessionToken | null): Promise<PlaceDetails | null>;
}

/** A refusal of the place search, carrying the provider's status text (e.g. "REQUEST_DENIED"). */
export class GooglePlacesApiError extends Error {
  readonly status: string;

  constructor(status: string, provider = 'Google Places') {
    super(`${provider} API error: ${status}`);
    this.name = 'GooglePlacesApiError';
    this.status = status;
  }
}

export function isPlacesApiError(error: unknown): error is GooglePlacesApiError {
  return error instanceof GooglePlacesApiError;
}

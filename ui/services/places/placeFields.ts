import type { PlaceDetails } from './types';

export type StoredPlaceFields = Omit<PlaceDetails, 'name'>;

/**
 * What the service keeps of a resolved place with each address: everything but the place's own
 * display name, which the user replaces with the address's name.
 */
export function storedPlaceFields(details: PlaceDetails): StoredPlaceFields {
  return {
    formatted_address: details.formatted_address,
    latitude: details.latitude,
    longitude: details.longitude,
    street_number: details.street_number,
    street_name: details.street_name,
    city: details.city,
    postal_code: details.postal_code,
    country: details.country,
    country_code: details.country_code,
  };
}

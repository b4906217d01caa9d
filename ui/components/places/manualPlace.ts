import type { PlacePrediction } from '@/services/places/types';

export interface ManualAddress {
  street: string;
  city: string;
  postalCode: string;
  country: string;
}

/** The hand-typed address can be confirmed once it names a street or a city. */
export function canConfirmManualAddress(address: ManualAddress): boolean {
  return Boolean(address.street.trim() || address.city.trim());
}

/**
 * A hand-typed address as a suggestion of its own: id "MANUAL_<ms>", coordinates null (unknown),
 * texts built like the search's ("street, postal code city, country" without the empty parts).
 */
export function manualPlace(address: ManualAddress, now = Date.now()): PlacePrediction {
  const street = address.street.trim();
  const city = address.city.trim();
  const postalCode = address.postalCode.trim();
  const country = address.country.trim();
  const locality = [postalCode, city].filter(Boolean).join(' ');
  const withoutStreet = [locality, country].filter(Boolean).join(', ');
  const description = [street, locality, country].filter(Boolean).join(', ');
  return {
    place_id: `MANUAL_${now}`,
    description,
    main_text: street,
    secondary_text: withoutStreet,
    details: {
      formatted_address: description,
      latitude: null,
      longitude: null,
      street_number: '',
      street_name: street,
      city,
      postal_code: postalCode,
      country,
      country_code: '',
      name: street || city,
    },
  };
}

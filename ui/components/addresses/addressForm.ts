import type { AcademyAddress } from '@/services/academiesApi';
import type { AddressFields } from '@/services/addressesApi';
import { storedPlaceFields } from '@/services/places/placeFields';
import type { PlacePrediction } from '@/services/places/types';

export interface AddressFormValues {
  name: string;
  description: string;
  isPrimary: boolean;
  place: PlacePrediction | null;
}

/** An edit starts from the stored address, its place shown as a suggestion without details. */
export function addressFormValues(address?: AcademyAddress | null): AddressFormValues {
  if (!address) return { name: '', description: '', isPrimary: false, place: null };
  return {
    name: address.name,
    description: address.description ?? '',
    isPrimary: address.is_primary,
    place: {
      place_id: address.place_id,
      description: address.formatted_address ?? '',
      main_text: address.name,
      secondary_text: address.city ?? '',
    },
  };
}

/** Catalog keys (namespace `common`) of the failing rules. */
export function addressFormErrors(values: AddressFormValues): { name?: string; place?: string } {
  return {
    ...(values.name.trim() ? {} : { name: 'addressForm.validation.nameRequired' }),
    ...(values.place ? {} : { place: 'addressForm.validation.addressRequired' }),
  };
}

/** The body sent: the place's details only when it carries them (a new choice). */
export function addressFormBody(values: AddressFormValues): Partial<AddressFields> {
  const place = values.place!;
  const details = place.details;
  const description = values.description.trim();
  return {
    name: values.name.trim(),
    place_id: place.place_id,
    ...(description ? { description } : {}),
    is_primary: values.isPrimary,
    ...(details ? storedPlaceFields(details) : {}),
  };
}

/** The picker's search: name, city and address, accents and case aside. */
export function addressMatches(address: AcademyAddress, search: string): boolean {
  const fold = (text: string) =>
    text
      .normalize('NFD')
      .replace(/[\u0300-\u036f]/g, '')
      .toLowerCase()
      .trim();
  const wanted = fold(search);
  if (!wanted) return true;
  return fold([address.name, address.city ?? '', address.formatted_address ?? ''].join(' ')).includes(wanted);
}

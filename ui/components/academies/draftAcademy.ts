import type { AcademySize, DraftAcademyAddress, DraftAcademyData } from '@/services/academiesApi';
import { storedPlaceFields } from '@/services/places/placeFields';
import type { PlacePrediction } from '@/services/places/types';
import {
  isAcademyEmail,
  isValidLink,
  normalizeFacebook,
  normalizeInstagram,
  normalizeWebsite,
} from '@/utils/academyLinks';

/** The four sizes with the key of their label under `academy:create.sizeOptions`. */
export const ACADEMY_SIZES: ReadonlyArray<{ value: AcademySize; label: string }> = [
  { value: '0-10', label: 'small' },
  { value: '10-50', label: 'medium' },
  { value: '50-100', label: 'large' },
  { value: '100+', label: 'extraLarge' },
];

export const MIN_ADDRESSES = 1;
export const MAX_ADDRESSES = 20;

/** One row of the address list while it is being typed. */
export interface AddressEntry {
  /** Stable identity of the row for the view; never sent. */
  key: string;
  name: string;
  /** Empty until a place is chosen. */
  place_id: string;
  description: string;
  is_primary: boolean;
  place: PlacePrediction | null;
}

export interface DraftAcademyValues {
  name: string;
  description: string;
  size: AcademySize | null;
  website: string;
  instagram: string;
  facebook: string;
  phone: string;
  email: string;
  sportIds: number[];
  addresses: AddressEntry[];
}

let entries = 0;

export function newAddressEntry(isPrimary: boolean): AddressEntry {
  return {
    key: `address-${++entries}`,
    name: '',
    place_id: '',
    description: '',
    is_primary: isPrimary,
    place: null,
  };
}

export function emptyDraftAcademy(): DraftAcademyValues {
  return {
    name: '',
    description: '',
    size: null,
    website: '',
    instagram: '',
    facebook: '',
    phone: '',
    email: '',
    sportIds: [],
    addresses: [newAddressEntry(true)],
  };
}

// --- The address list's rules -----------------------------------------------------------------

/** Appends a row, primary only when the list was empty; nothing past the maximum. */
export function addAddressEntry(list: AddressEntry[], max = MAX_ADDRESSES): AddressEntry[] {
  return list.length >= max ? list : [...list, newAddressEntry(list.length === 0)];
}

/** Removes a row unless the list is at its minimum; a removed primary passes to the first row left. */
export function removeAddressEntry(list: AddressEntry[], index: number, min = MIN_ADDRESSES): AddressEntry[] {
  if (list.length <= min || !list[index]) return list;
  const rest = list.filter((_, at) => at !== index);
  if (list[index].is_primary && rest.length && !rest.some((entry) => entry.is_primary)) {
    rest[0] = { ...rest[0]!, is_primary: true };
  }
  return rest;
}

/** Turning a row's switch on turns every other off; turning the primary off leaves none. */
export function setPrimaryEntry(list: AddressEntry[], index: number, on: boolean): AddressEntry[] {
  return list.map((entry, at) =>
    at === index ? { ...entry, is_primary: on } : on ? { ...entry, is_primary: false } : entry,
  );
}

/** Choosing a place stores it and takes its id; clearing empties the id. */
export function choosePlace(entry: AddressEntry, place: PlacePrediction | null): AddressEntry {
  return { ...entry, place, place_id: place?.place_id ?? '' };
}

// --- Validation ---------------------------------------------------------------------------------

/** Catalog keys (namespace `academy`) of the failing rules, each under its field. */
export interface DraftAcademyErrors {
  name?: string;
  size?: string;
  website?: string;
  instagram?: string;
  facebook?: string;
  email?: string;
  addresses: Array<{ name?: string; place_id?: string }>;
}

export function hasErrors(errors: DraftAcademyErrors): boolean {
  const { addresses, ...fields } = errors;
  return (
    Object.values(fields).some(Boolean) || addresses.some((entry) => Boolean(entry.name || entry.place_id))
  );
}

/** Every failing rule reports at once. */
export function validateDraftAcademy(values: DraftAcademyValues): DraftAcademyErrors {
  const errors: DraftAcademyErrors = { addresses: values.addresses.map(() => ({})) };
  if (!values.name.trim()) errors.name = 'create.errors.nameRequired';
  if (!values.size) errors.size = 'create.errors.sizeRequired';

  const links = [
    ['website', values.website, normalizeWebsite, 'create.errors.websiteInvalid'],
    ['instagram', values.instagram, normalizeInstagram, 'create.errors.instagramInvalid'],
    ['facebook', values.facebook, normalizeFacebook, 'create.errors.facebookInvalid'],
  ] as const;
  if (links.every(([, text]) => !text.trim())) {
    errors.website = 'create.errors.atLeastOneLinkRequired';
  } else {
    for (const [field, text, normalize, message] of links) {
      if (text.trim() && !isValidLink(normalize(text))) errors[field] = message;
    }
  }

  const email = values.email.trim();
  if (email && !isAcademyEmail(email)) errors.email = 'create.errors.emailInvalid';

  values.addresses.forEach((entry, index) => {
    const found = errors.addresses[index]!;
    if (!entry.name.trim()) found.name = 'create.errors.addressNameRequired';
    if (!entry.place_id.trim()) found.place_id = 'create.errors.addressPlaceIdRequired';
  });
  if (values.addresses.length === 0) {
    errors.addresses = [{ name: 'create.errors.atLeastOneAddressRequired' }];
  } else if (!values.addresses.some((entry) => entry.is_primary)) {
    errors.addresses[0]!.name = 'create.errors.primaryAddressRequired';
  }
  return errors;
}

/** The first failing field among those the form scrolls to. */
export function firstFailingField(
  errors: DraftAcademyErrors,
): 'name' | 'size' | 'website' | 'addresses' | null {
  if (errors.name) return 'name';
  if (errors.size) return 'size';
  if (errors.website || errors.instagram || errors.facebook) return 'website';
  if (errors.addresses.some((entry) => entry.name || entry.place_id)) return 'addresses';
  return null;
}

// --- The request ---------------------------------------------------------------------------------

function addressOf(entry: AddressEntry): DraftAcademyAddress {
  const details = entry.place?.details;
  const address: DraftAcademyAddress = {
    name: entry.name.trim(),
    place_id: entry.place_id,
    description: entry.description.trim(),
    is_primary: entry.is_primary,
  };
  if (details) return { ...address, ...storedPlaceFields(details) };
  // Without details the suggestion's own text is all there is; it still tells where the place is.
  return entry.place?.description ? { ...address, formatted_address: entry.place.description } : address;
}

/** The academy request: links normalised and left out when blank, sports only when chosen. */
export function buildDraftAcademyBody(values: DraftAcademyValues): DraftAcademyData {
  const website = normalizeWebsite(values.website);
  const instagram = normalizeInstagram(values.instagram);
  const facebook = normalizeFacebook(values.facebook);
  return {
    name: values.name.trim(),
    description: values.description.trim(),
    size: values.size!,
    ...(website ? { website } : {}),
    ...(instagram ? { instagram_url: instagram } : {}),
    ...(facebook ? { facebook_url: facebook } : {}),
    phone: values.phone.trim(),
    email: values.email.trim(),
    ...(values.sportIds.length ? { sportIds: [...values.sportIds] } : {}),
    addresses: values.addresses.map(addressOf),
  };
}

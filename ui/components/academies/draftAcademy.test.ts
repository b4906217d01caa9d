import { describe, expect, it } from 'vitest';
import type { PlacePrediction } from '@/services/places/types';
import {
  addAddressEntry,
  buildDraftAcademyBody,
  choosePlace,
  emptyDraftAcademy,
  firstFailingField,
  hasErrors,
  newAddressEntry,
  removeAddressEntry,
  setPrimaryEntry,
  validateDraftAcademy,
  type AddressEntry,
  type DraftAcademyValues,
} from './draftAcademy';

const paris: PlacePrediction = {
  place_id: 'gz:fr-paris:75002:12%20rue%20de%20la%20Paix',
  description: '12 rue de la Paix, 75002 Paris, France',
  main_text: '12 rue de la Paix',
  secondary_text: '75002 Paris, France',
  details: {
    formatted_address: '12 Rue de la Paix, 75002 Paris, France',
    latitude: 48.8566,
    longitude: 2.3522,
    street_number: '12',
    street_name: 'Rue de la Paix',
    city: 'Paris',
    postal_code: '75002',
    country: 'France',
    country_code: 'FR',
    name: '12 Rue de la Paix',
  },
};

function entry(overrides: Partial<AddressEntry> = {}): AddressEntry {
  return { ...choosePlace({ ...newAddressEntry(true), name: 'Main Dojo' }, paris), ...overrides };
}

/** A request that passes every rule; each case breaks one thing. */
function valid(overrides: Partial<DraftAcademyValues> = {}): DraftAcademyValues {
  return {
    ...emptyDraftAcademy(),
    name: 'Gracie Lyon',
    size: '10-50',
    website: 'gracie-lyon.fr',
    addresses: [entry()],
    ...overrides,
  };
}

describe('the academy request rules', () => {
  it('accept a complete request', () => {
    expect(hasErrors(validateDraftAcademy(valid()))).toBe(false);
  });

  it('report every failing rule at once, each under its field', () => {
    const errors = validateDraftAcademy({ ...emptyDraftAcademy(), email: 'not-an-email' });
    expect(errors).toEqual({
      name: 'create.errors.nameRequired',
      size: 'create.errors.sizeRequired',
      website: 'create.errors.atLeastOneLinkRequired',
      email: 'create.errors.emailInvalid',
      addresses: [
        { name: 'create.errors.addressNameRequired', place_id: 'create.errors.addressPlaceIdRequired' },
      ],
    });
    expect(firstFailingField(errors)).toBe('name');
  });

  it.each([
    ['website', { website: 'http://' }, { website: 'create.errors.websiteInvalid' }],
    ['instagram', { website: '', instagram: 'https://' }, { instagram: 'create.errors.instagramInvalid' }],
    [
      'facebook',
      { website: '', facebook: 'https:// bad host' },
      { facebook: 'create.errors.facebookInvalid' },
    ],
  ])('refuse an invalid %s link once normalised', (_, overrides, expected) => {
    expect(validateDraftAcademy(valid(overrides))).toMatchObject(expected);
  });

  it.each([
    ['an Instagram handle', { website: '', instagram: '@gracie_lyon' }],
    ['a Facebook page', { website: '', facebook: 'facebook.com/gracielyon' }],
    ['a blank-padded website', { website: '  gracie-lyon.fr ' }],
  ])('count %s as the one link needed', (_, overrides) => {
    expect(hasErrors(validateDraftAcademy(valid(overrides)))).toBe(false);
  });

  it('need exactly one primary address: none puts the message on the first entry', () => {
    const none = validateDraftAcademy(
      valid({ addresses: [entry({ is_primary: false }), entry({ is_primary: false })] }),
    );
    expect(none.addresses).toEqual([{ name: 'create.errors.primaryAddressRequired' }, {}]);
    expect(firstFailingField(none)).toBe('addresses');
    const empty = validateDraftAcademy(valid({ addresses: [] }));
    expect(empty.addresses).toEqual([{ name: 'create.errors.atLeastOneAddressRequired' }]);
  });

  it('let a second primary switch turn the first one off', () => {
    const list = setPrimaryEntry([entry(), entry({ is_primary: false })], 1, true);
    expect(list.map((item) => item.is_primary)).toEqual([false, true]);
    expect(hasErrors(validateDraftAcademy(valid({ addresses: list })))).toBe(false);
    // Turning the primary off leaves none, and the rules then refuse the request.
    expect(setPrimaryEntry(list, 1, false).map((item) => item.is_primary)).toEqual([false, false]);
  });
});

describe('the address list', () => {
  it('keeps at least one entry and hands a removed primary to the first one left', () => {
    const one = [entry()];
    expect(removeAddressEntry(one, 0)).toBe(one);
    const three = [entry({ is_primary: false }), entry(), entry({ is_primary: false })];
    expect(removeAddressEntry(three, 1).map((item) => item.is_primary)).toEqual([true, false]);
  });

  it('adds entries up to the limit, primary only when the list was empty', () => {
    expect(addAddressEntry([])[0]!.is_primary).toBe(true);
    expect(addAddressEntry([entry()])[1]!.is_primary).toBe(false);
    const full = Array.from({ length: 20 }, () => entry({ is_primary: false }));
    expect(addAddressEntry(full)).toBe(full);
  });

  it('takes the chosen place’s id, and empties it when the place is cleared', () => {
    expect(choosePlace(newAddressEntry(true), paris).place_id).toBe(paris.place_id);
    expect(choosePlace(entry(), null)).toMatchObject({ place_id: '', place: null });
  });
});

describe('the academy request body', () => {
  it('carries normalised links, the addresses with their details, and leaves out what is empty', () => {
    const body = buildDraftAcademyBody(
      valid({
        name: '  Gracie Lyon ',
        website: '',
        instagram: '@gracie_lyon',
        facebook: '  ',
        phone: '+33 4 78 00 00 00',
        addresses: [entry({ description: ' Door B ' })],
      }),
    );
    expect(body).toEqual({
      name: 'Gracie Lyon',
      description: '',
      size: '10-50',
      instagram_url: 'https://www.instagram.com/gracie_lyon',
      phone: '+33 4 78 00 00 00',
      email: '',
      addresses: [
        {
          name: 'Main Dojo',
          place_id: paris.place_id,
          description: 'Door B',
          is_primary: true,
          formatted_address: '12 Rue de la Paix, 75002 Paris, France',
          latitude: 48.8566,
          longitude: 2.3522,
          street_number: '12',
          street_name: 'Rue de la Paix',
          city: 'Paris',
          postal_code: '75002',
          country: 'France',
          country_code: 'FR',
        },
      ],
    });
    expect(body).not.toHaveProperty('website');
    expect(body).not.toHaveProperty('facebook_url');
    expect(body).not.toHaveProperty('sportIds');
  });

  it('sends the chosen sports, and a place without details as its suggestion text', () => {
    const { details: _, ...bare } = paris;
    const body = buildDraftAcademyBody(valid({ sportIds: [1, 3], addresses: [entry({ place: bare })] }));
    expect(body.sportIds).toEqual([1, 3]);
    expect(body.addresses[0]).toEqual({
      name: 'Main Dojo',
      place_id: paris.place_id,
      description: '',
      is_primary: true,
      formatted_address: '12 rue de la Paix, 75002 Paris, France',
    });
  });
});

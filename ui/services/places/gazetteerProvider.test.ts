import { afterEach, describe, expect, it } from 'vitest';
import { GAZETTEER } from '@/constants/gazetteer';
import { setApiLanguage } from '@/services/apiSession';
import {
  decodePlaceId,
  gazetteerDetails,
  gazetteerPredictions,
  gazetteerProvider,
  parseStreet,
} from './gazetteerProvider';
import { choosePlaceSearchProvider } from './placeSearch';
import { newPlaceSessionToken } from './sessionToken';
import { GooglePlacesApiError } from './types';

describe('gazetteer suggestions', () => {
  it.each([
    ['Paris', 'Paris', 'Paris, France'],
    ['paris 75002', 'Paris', '75002 Paris, France'],
    ['12 rue de la Paix, Paris', '12 rue de la Paix', 'Paris, France'],
    ['12 rue de la Paix 75002 Paris', '12 rue de la Paix', '75002 Paris, France'],
    ['12 rue de la Paix 75002', '12 rue de la Paix', '75002 Paris, France'],
    ['12 rue de la Paix, Par', '12 rue de la Paix', 'Paris, France'],
    ['Genève', 'Genève', 'Genève, Suisse'],
    ['geneve', 'Genève', 'Genève, Suisse'],
    ['Lyon 690', 'Lyon', 'Lyon, France'],
    ['GENEVA', 'Genève', 'Genève, Suisse'],
    ['Lisboa', 'Lisboa', 'Lisboa, Portugal'],
    ['Lisbonne', 'Lisboa', 'Lisboa, Portugal'],
    ['New York', 'New York', 'New York, NY, États-Unis'],
    ['350 5th Avenue, New York, NY 10118', '350 5th Avenue', 'New York, NY 10118, États-Unis'],
    ['saint etienne', 'Saint-Étienne', 'Saint-Étienne, France'],
    ['St-Étienne', 'Saint-Étienne', 'Saint-Étienne, France'],
    ['Rue Neuve 12, 1000 Bruxelles', 'Rue Neuve 12', '1000 Bruxelles, Belgique'],
    ['Calle Mayor 5, Sevilla', 'Calle Mayor 5', 'Sevilla, Espagne'],
  ])('%s → %s / %s', (input, main, secondary) => {
    const [first] = gazetteerPredictions(input);
    expect(first).toMatchObject({ main_text: main, secondary_text: secondary });
  });

  it('describes a suggestion as the typed street, then the town and country', () => {
    expect(gazetteerPredictions('12 rue de la Paix 75002 Paris')[0]!.description).toBe(
      '12 rue de la Paix, 75002 Paris, France',
    );
    expect(gazetteerPredictions('Lisbonne')[0]!.description).toBe('Lisboa, Portugal');
  });

  it('tells homonyms apart by what follows the name', () => {
    expect(gazetteerPredictions('Saint-Denis').map((p) => p.secondary_text)).toEqual([
      '93200 Saint-Denis, France',
      '97400 Saint-Denis, France',
    ]);
    expect(gazetteerPredictions('Saint-Denis, La Réunion')[0]!.secondary_text).toBe(
      '97400 Saint-Denis, France',
    );
    expect(gazetteerPredictions('Seattle, Washington')[0]!.secondary_text).toBe('Seattle, WA, États-Unis');
  });

  it('offers nothing for text naming no known town', async () => {
    expect(gazetteerPredictions('12 rue de la Paix')).toEqual([]);
    expect(gazetteerPredictions('Atlantis')).toEqual([]);
    expect(gazetteerPredictions('   ')).toEqual([]);
  });

  it('offers at most five towns for a partly typed name, larger towns first', () => {
    const names = gazetteerPredictions('Sain').map((p) => p.main_text);
    expect(names).toHaveLength(5);
    expect(names[0]).toBe('Saint-Étienne');
  });

  it('refuses oversized input as a place-search error', async () => {
    await expect(gazetteerProvider.autocomplete('x'.repeat(301))).rejects.toThrow(
      new GooglePlacesApiError('INVALID_REQUEST', 'Gazetteer'),
    );
    await expect(gazetteerProvider.autocomplete('x'.repeat(301))).rejects.toThrow(
      'Gazetteer API error: INVALID_REQUEST',
    );
  });

  it('has one id per town and coordinates on the globe', () => {
    const ids = new Set<string>();
    for (const country of GAZETTEER) {
      for (const [name, , , lat, lng] of country.rows) {
        expect(Math.abs(lat) <= 90 && Math.abs(lng) <= 180, name).toBe(true);
      }
    }
    for (const prediction of ['Paris', 'Saint-Denis', 'Valence', 'Valencia'].flatMap(gazetteerPredictions)) {
      expect(ids.has(prediction.place_id)).toBe(false);
      ids.add(prediction.place_id);
    }
  });
});

describe('gazetteer details', () => {
  const detailsOf = (input: string) => gazetteerDetails(gazetteerPredictions(input)[0]!.place_id);

  it.each([
    [
      '12 rue de la Paix 75002 Paris',
      {
        street_number: '12',
        street_name: 'Rue de la Paix',
        city: 'Paris',
        postal_code: '75002',
        country: 'France',
        country_code: 'FR',
        latitude: 48.8566,
        longitude: 2.3522,
        formatted_address: '12 Rue de la Paix, 75002 Paris, France',
        name: '12 Rue de la Paix',
      },
    ],
    [
      'Rua Augusta 24, 1100-053 Lisboa',
      {
        street_number: '24',
        street_name: 'Rua Augusta',
        postal_code: '1100-053',
        country_code: 'PT',
        formatted_address: 'Rua Augusta 24, 1100-053 Lisboa, Portugal',
      },
    ],
    [
      'Bahnhofstrasse 10, 8001 Zurich',
      { street_number: '10', street_name: 'Bahnhofstrasse', city: 'Zürich', postal_code: '8001' },
    ],
    [
      '350 5th Avenue, New York, NY 10118',
      {
        street_number: '350',
        street_name: '5th Avenue',
        postal_code: '10118',
        country: 'États-Unis',
        country_code: 'US',
        formatted_address: '350 5th Avenue, New York, NY 10118, États-Unis',
      },
    ],
    // A town with one postal code brings it; a wrong typed code is not kept.
    [
      '8 place Carnot, Carcassonne',
      { postal_code: '11000', street_number: '8', street_name: 'Place Carnot' },
    ],
    ['5 rue des Lilas 13001 Paris', { postal_code: '', city: 'Paris' }],
    ['Genève', { street_number: '', street_name: '', name: 'Genève', latitude: 46.2044, country_code: 'CH' }],
  ])('%s', (input, expected) => {
    expect(detailsOf(input)).toMatchObject(expected);
  });

  it.each([
    ['12 rue de la Paix', { street_number: '12', street_name: 'Rue de la Paix' }],
    ['12 bis, avenue Foch', { street_number: '12 bis', street_name: 'Avenue Foch' }],
    ['12B rue Victor Hugo', { street_number: '12B', street_name: 'Rue Victor Hugo' }],
    ['Calle Mayor, 5', { street_number: '5', street_name: 'Calle Mayor' }],
    ['Rua do Ouro nº 12', { street_number: '12', street_name: 'Rua do Ouro' }],
    ['Place du Marché', { street_number: '', street_name: 'Place du Marché' }],
    ['  ', { street_number: '', street_name: '' }],
  ])('street "%s"', (street, expected) => {
    expect(parseStreet(street)).toEqual(expected);
  });

  it.each([
    ['an id of another provider', 'ChIJD7fiBh9u5kcRYJSMaMOCCwQ'],
    ['an unknown town', 'gz:fr-atlantis::'],
    ['a postal code of another area', 'gz:fr-paris:13001:'],
    ['a malformed street', 'gz:fr-paris::%E0%A4%A'],
    ['extra parts', 'gz:fr-paris:::x'],
  ])('refuses %s', async (_, placeId) => {
    expect(decodePlaceId(placeId)).toBeNull();
    await expect(gazetteerProvider.getPlaceDetails(placeId)).resolves.toBeNull();
  });

  it('keeps control characters smuggled into an id out of the address', () => {
    const details = gazetteerDetails(`gz:fr-paris:75002:${encodeURIComponent('3 rue\u0000 Bleue\u202e')}`);
    expect(details!.street_name).toBe('Rue Bleue');
  });
});

describe('place search set-up', () => {
  it('makes session tokens of the documented shape', () => {
    const token = newPlaceSessionToken(1_700_000_000_000);
    expect(token._id).toMatch(/^session_1700000000000_[0-9a-z]{9}$/);
    expect(newPlaceSessionToken()._id).not.toBe(newPlaceSessionToken()._id);
  });

  it('uses the gazetteer unless an online key is configured', () => {
    expect(choosePlaceSearchProvider(undefined)).toBe(gazetteerProvider);
    expect(choosePlaceSearchProvider('  ')).toBe(gazetteerProvider);
    expect(choosePlaceSearchProvider('key').label).toBe('Google Places');
  });
});

describe('gazetteer language', () => {
  afterEach(() => setApiLanguage('fr'));

  it.each([
    ['fr', 'Genève', 'Suisse'],
    ['en', 'Genève', 'Switzerland'],
    ['es', 'Bruxelles', 'Bélgica'],
    ['de', 'Bruxelles', 'Belgien'],
  ])('in %s, %s lies in %s', (language, input, country) => {
    setApiLanguage(language);
    const [first] = gazetteerPredictions(input);
    expect(first?.description).toContain(country);
    const details = gazetteerDetails(first!.place_id);
    expect(details).toMatchObject({ country });
    expect(details?.formatted_address.endsWith(`, ${country}`)).toBe(true);
  });
});

import { describe, expect, it } from 'vitest';
import { canConfirmManualAddress, manualPlace } from './manualPlace';

const blank = { street: '', city: '', postalCode: '', country: '' };

describe('a hand-typed address', () => {
  it('with only a city is described by the city, at coordinates 0', () => {
    const place = manualPlace({ ...blank, city: ' Lyon ' }, 1_700_000_000_123);
    expect(place).toMatchObject({
      place_id: 'MANUAL_1700000000123',
      description: 'Lyon',
      main_text: '',
      secondary_text: 'Lyon',
      details: { city: 'Lyon', latitude: null, longitude: null, country_code: '', street_number: '' },
    });
  });

  it.each([
    [
      { street: '3 rue Neuve', city: 'Lyon', postalCode: '69001', country: 'France' },
      '3 rue Neuve, 69001 Lyon, France',
      '69001 Lyon, France',
    ],
    [{ ...blank, street: '3 rue Neuve', postalCode: '69001' }, '3 rue Neuve, 69001', '69001'],
    [{ ...blank, street: '3 rue Neuve', country: 'France' }, '3 rue Neuve, France', 'France'],
  ])('%o is described as "%s"', (address, description, secondary) => {
    const place = manualPlace(address);
    expect(place.description).toBe(description);
    expect(place.secondary_text).toBe(secondary);
    expect(place.main_text).toBe('3 rue Neuve');
    expect(place.details!.formatted_address).toBe(description);
  });

  it.each([
    [blank, false],
    [{ ...blank, postalCode: '69001', country: 'France' }, false],
    [{ ...blank, street: '  ' }, false],
    [{ ...blank, street: '3 rue Neuve' }, true],
    [{ ...blank, city: 'Lyon' }, true],
  ])('%o can be confirmed: %s', (address, expected) => {
    expect(canConfirmManualAddress(address)).toBe(expected);
  });
});

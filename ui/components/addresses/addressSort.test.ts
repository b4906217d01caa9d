import { describe, expect, it } from 'vitest';
import {
  DEFAULT_ADDRESS_SORT,
  nextAddressSort,
  sortAddresses,
  type AddressSort,
} from '@/components/addresses/addressSort';
import type { AcademyAddress } from '@/services/academiesApi';

const place = (id: number, fields: Partial<AcademyAddress>): AcademyAddress => ({
  id,
  name: `Place ${id}`,
  place_id: `MANUAL_${id}`,
  is_primary: false,
  ...fields,
});

// Accents, capitals and a missing city: where plain code-point order goes wrong.
const PLACES = [
  place(1, { name: 'Salle Zénith', city: 'Zurich', postal_code: '8001', country: 'Suisse' }),
  place(2, { name: 'école du Centre', city: 'Évry', postal_code: '91000', country: 'France' }),
  place(3, { name: 'Dojo Lumière', city: null, postal_code: '75011', country: 'France' }),
  place(4, { name: 'annexe', city: 'Lyon', postal_code: '69001', formatted_address: '1 rue A, Lyon' }),
];

describe('sortAddresses', () => {
  it.each<[AddressSort, number[]]>([
    [DEFAULT_ADDRESS_SORT, [4, 3, 2, 1]],
    [{ column: 'name', direction: 'desc' }, [1, 2, 3, 4]],
    [{ column: 'city', direction: 'asc' }, [3, 2, 4, 1]],
    [{ column: 'city', direction: 'desc' }, [1, 4, 2, 3]],
    [{ column: 'postalCode', direction: 'asc' }, [4, 3, 1, 2]],
    [{ column: 'address', direction: 'desc' }, [4, 1, 2, 3]],
  ])('orders by %o', (sort, ids) => {
    expect(sortAddresses(PLACES, sort).map((address) => address.id)).toEqual(ids);
  });

  it('keeps equal values in their order and leaves the input alone', () => {
    const input = [...PLACES];
    const byCountry = sortAddresses(input, { column: 'country', direction: 'asc' });
    expect(byCountry.map((address) => address.id)).toEqual([4, 2, 3, 1]);
    expect(input).toEqual(PLACES);
  });
});

describe('nextAddressSort', () => {
  it.each<[AddressSort, AddressSort['column'], AddressSort]>([
    [DEFAULT_ADDRESS_SORT, 'name', { column: 'name', direction: 'desc' }],
    [{ column: 'name', direction: 'desc' }, 'name', { column: 'name', direction: 'asc' }],
    [{ column: 'name', direction: 'desc' }, 'city', { column: 'city', direction: 'asc' }],
  ])('from %o a click on %s gives %o', (current, column, next) => {
    expect(nextAddressSort(current, column)).toEqual(next);
  });
});

import type { AcademyAddress } from '@/services/academiesApi';

export type AddressSortColumn = 'name' | 'address' | 'city' | 'postalCode' | 'country';

export interface AddressSort {
  column: AddressSortColumn;
  direction: 'asc' | 'desc';
}

export const DEFAULT_ADDRESS_SORT: AddressSort = { column: 'name', direction: 'asc' };

const COLUMN_VALUE: Record<AddressSortColumn, (address: AcademyAddress) => string | null | undefined> = {
  name: (address) => address.name,
  address: (address) => address.formatted_address,
  city: (address) => address.city,
  postalCode: (address) => address.postal_code,
  country: (address) => address.country,
};

// French collation whatever the interface language: the academies' place names are mostly French.
const collator = new Intl.Collator('fr');

/** The sorted column again reverses the direction; another column starts ascending. */
export function nextAddressSort(current: AddressSort, column: AddressSortColumn): AddressSort {
  if (current.column === column) return { column, direction: current.direction === 'asc' ? 'desc' : 'asc' };
  return { column, direction: 'asc' };
}

/** A sorted copy; a missing value compares as empty text, so it comes first when ascending. */
export function sortAddresses(addresses: readonly AcademyAddress[], sort: AddressSort): AcademyAddress[] {
  const value = COLUMN_VALUE[sort.column];
  const sign = sort.direction === 'asc' ? 1 : -1;
  return [...addresses].sort((a, b) => sign * collator.compare(value(a) ?? '', value(b) ?? ''));
}

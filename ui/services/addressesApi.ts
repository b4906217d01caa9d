import type { AcademyAddress } from '@/services/academiesApi';
import { apiClient } from '@/services/apiClient';
import { placeSearch } from '@/services/places/placeSearch';
import type { PlaceDetails, PlacePrediction, PlaceSessionToken } from '@/services/places/types';
import { unwrap, unwrapList } from '@/services/serviceTable';

/** What the address form sends; the place's details are left out when the place is unchanged. */
export type AddressFields = Omit<AcademyAddress, 'id'>;

export const addressesApi = {
  async getAddressesByAcademy(academyId: number): Promise<AcademyAddress[]> {
    const { data } = await apiClient.get(`/api/academies/${academyId}/addresses`);
    return unwrapList<AcademyAddress>(data);
  },

  async getAddress(academyId: number, addressId: number): Promise<AcademyAddress> {
    const { data } = await apiClient.get(`/api/academies/${academyId}/addresses/${addressId}`);
    return unwrap<AcademyAddress>(data);
  },

  async createAddress(academyId: number, fields: Partial<AddressFields>): Promise<AcademyAddress> {
    const { data } = await apiClient.post(`/api/academies/${academyId}/addresses`, fields);
    return unwrap<AcademyAddress>(data);
  },

  async updateAddress(
    academyId: number,
    addressId: number,
    fields: Partial<AddressFields>,
  ): Promise<AcademyAddress> {
    const { data } = await apiClient.put(`/api/academies/${academyId}/addresses/${addressId}`, fields);
    return unwrap<AcademyAddress>(data);
  },

  async deleteAddress(academyId: number, addressId: number): Promise<void> {
    await apiClient.delete(`/api/academies/${academyId}/addresses/${addressId}`);
  },

  // The place search runs beside the service (offline gazetteer or an online provider).
  generateSessionToken(): PlaceSessionToken {
    return placeSearch.generateSessionToken();
  },

  autocomplete(input: string, token?: PlaceSessionToken | null): Promise<PlacePrediction[]> {
    return placeSearch.autocomplete(input, token);
  },

  getPlaceDetails(placeId: string, token?: PlaceSessionToken | null): Promise<PlaceDetails | null> {
    return placeSearch.getPlaceDetails(placeId, token);
  },
};

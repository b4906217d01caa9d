import { apiClient } from '@/services/apiClient';
import { unwrap, unwrapList, unwrapOptional } from '@/services/serviceTable';
import type { Federation } from '@/stores/referenceDataStore';

export type { Federation };

/** A member's profile for one sport of his academy. */
export interface SportProfile {
  sport_slug: string;
  description: string | null;
  gameplan: string | null;
  gameStyle: string | null;
}

export interface SportProfileBody {
  description: string;
  gameplan: string;
  gameStyle: string;
}

/** The physical conditions, in the order the screens offer them. */
export const CONDITION_OPTIONS = [
  'healthy',
  'top_condition',
  'tired',
  'very_tired',
  'injured',
  'sick',
] as const;
export type ConditionValue = (typeof CONDITION_OPTIONS)[number];

export function isConditionValue(value: unknown): value is ConditionValue {
  return typeof value === 'string' && (CONDITION_OPTIONS as readonly string[]).includes(value);
}

export interface UserCondition {
  condition: ConditionValue;
  description: string | null;
}

export interface UserConditionBody {
  condition: ConditionValue;
  description: string | null;
}

export interface FederationLicense {
  id: number;
  federationSlug: string;
  federationName?: string | null;
  primaryIdentifier: string;
  expiresAt?: string | null;
  /** Set by the service from the expiry date. */
  expired: boolean;
}

export interface FederationLicenseBody {
  primaryIdentifier: string;
  expiresAt: string | null;
}

const userPath = (userId: number) => `/api/users/${userId}`;

export const sportProfilesApi = {
  async getUserSportProfiles(userId: number): Promise<SportProfile[]> {
    const { data } = await apiClient.get(`${userPath(userId)}/sport-profiles`);
    return unwrapList<SportProfile>(data);
  },
  async updateUserSportProfile(
    userId: number,
    sportSlug: string,
    body: SportProfileBody,
  ): Promise<SportProfile> {
    const { data } = await apiClient.put(
      `${userPath(userId)}/sport-profiles/${encodeURIComponent(sportSlug)}`,
      body,
    );
    return unwrap<SportProfile>(data);
  },
};

export const userConditionApi = {
  async getUserCondition(userId: number): Promise<UserCondition | null> {
    const { data } = await apiClient.get(`${userPath(userId)}/condition`);
    return unwrapOptional<UserCondition>(data);
  },
  async setUserCondition(userId: number, body: UserConditionBody): Promise<UserCondition> {
    const { data } = await apiClient.put(`${userPath(userId)}/condition`, body);
    return unwrap<UserCondition>(data);
  },
};

export const federationsApi = {
  async getFederations(): Promise<Federation[]> {
    const { data } = await apiClient.get('/api/federations');
    return unwrapList<Federation>(data);
  },
};

export const federationLicensesApi = {
  async getLicenses(userId: number): Promise<FederationLicense[]> {
    const { data } = await apiClient.get(`${userPath(userId)}/federation-licenses`);
    return unwrapList<FederationLicense>(data);
  },
  async upsertLicense(
    userId: number,
    federationSlug: string,
    body: FederationLicenseBody,
  ): Promise<FederationLicense> {
    const { data } = await apiClient.put(
      `${userPath(userId)}/federation-licenses/${encodeURIComponent(federationSlug)}`,
      body,
    );
    return unwrap<FederationLicense>(data);
  },
  async deleteLicense(userId: number, federationSlug: string): Promise<void> {
    await apiClient.delete(`${userPath(userId)}/federation-licenses/${encodeURIComponent(federationSlug)}`);
  },
};

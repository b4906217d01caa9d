import { apiClient } from '@/services/apiClient';
import { unwrap } from '@/services/serviceTable';

/** "0-10", "10-50", "50-100" or "100+". */
export type AcademySize = '0-10' | '10-50' | '50-100' | '100+';

/**
 * One academy as the client keeps it. The service names some fields differently depending on
 * the endpoint; `mapAcademy` settles each on one name so screens never have to guess.
 */
export interface Academy {
  id: number;
  name: string;
  description?: string | null;
  address?: string | null;
  phone?: string | null;
  email?: string | null;
  website?: string | null;
  instagram_url?: string | null;
  facebook_url?: string | null;
  size?: AcademySize | null;
  profile_picture_id?: number | string | null;
  profilePictureUrl?: string | null;
  profile_picture_url?: string | null;
  join_code?: string | null;
  /** A creation request the platform has not approved yet. */
  draft?: boolean;
  owner_id?: number | null;
  onboarding_completed?: boolean;
  slug?: string | null;
  createdAt?: string;
  updatedAt?: string;
  [field: string]: unknown;
}

type RawAcademy = Record<string, unknown>;

function firstText(...values: unknown[]): string | null {
  for (const value of values) if (typeof value === 'string' && value) return value;
  return null;
}

export function mapAcademy(raw: RawAcademy): Academy {
  const picture = raw.profile_picture as { url?: unknown } | null | undefined;
  const pictureUrl = firstText(raw.profilePictureUrl, raw.profile_picture_url, picture?.url);
  return {
    ...raw,
    id: Number(raw.ID ?? raw.id),
    name: typeof raw.name === 'string' ? raw.name : '',
    profilePictureUrl: pictureUrl,
    profile_picture_url: pictureUrl,
    draft: Boolean(raw.is_draft ?? raw.draft),
    onboarding_completed: raw.onboarding_completed === true,
    createdAt: firstText(raw.CreatedAt, raw.createdAt, raw.created_at) ?? '',
    updatedAt: firstText(raw.UpdatedAt, raw.updatedAt, raw.updated_at) ?? '',
  };
}

export const academiesApi = {
  async getAcademyById(id: number): Promise<Academy> {
    const { data } = await apiClient.get(`/api/academies/${id}`);
    return mapAcademy(unwrap<RawAcademy>(data));
  },
};

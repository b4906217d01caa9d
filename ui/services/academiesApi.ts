import { apiClient } from '@/services/apiClient';
import { uploadPhotoToStorage } from '@/services/pictureStorage';
import { unwrap, unwrapList, unwrapOptional } from '@/services/serviceTable';

/** "0-10", "10-50", "50-100" or "100+". */
export type { AcademySize, AcademyAddress, AcademySport, Academy } from '@/services/academyTypes';
import type { AcademySize, AcademyAddress, AcademySport, Academy } from '@/services/academyTypes';

type RawAcademy = Record<string, unknown>;

function firstText(...values: unknown[]): string | null {
  for (const value of values) if (typeof value === 'string' && value) return value;
  return null;
}

function firstDefined(...values: unknown[]): unknown {
  for (const value of values) if (value !== undefined && value !== null) return value;
  return undefined;
}

export function mapAcademy(raw: RawAcademy): Academy {
  const picture = raw.profile_picture as { url?: unknown } | null | undefined;
  const pictureUrl = firstText(raw.profilePictureUrl, raw.profile_picture_url, picture?.url);
  const coverId = firstDefined(raw.coverPictureId, raw.cover_picture_id);
  return {
    ...raw,
    id: Number(raw.ID ?? raw.id),
    name: typeof raw.name === 'string' ? raw.name : '',
    profilePictureUrl: pictureUrl,
    profile_picture_url: pictureUrl,
    draft: Boolean(raw.is_draft ?? raw.draft),
    addresses: Array.isArray(raw.addresses) ? (raw.addresses as AcademyAddress[]) : undefined,
    enableCompetitionFiltering: Boolean(raw.enable_competition_filtering ?? raw.enableCompetitionFiltering),
    coverPictureId: coverId === undefined ? null : (coverId as number | string),
    coverPictureUrl: firstText(raw.coverPictureUrl, raw.cover_picture_url),
    sports: Array.isArray(raw.sports) ? (raw.sports as AcademySport[]) : [],
    onboarding_completed: raw.onboarding_completed === true,
    createdAt: firstText(raw.CreatedAt, raw.createdAt, raw.created_at) ?? '',
    updatedAt: firstText(raw.UpdatedAt, raw.updatedAt, raw.updated_at) ?? '',
  };
}

/** What the presign operations answer: where to PUT the bytes and the id to attach afterwards. */
export interface PresignedUpload {
  presignedUrl: string;
  fields: Record<string, string>;
  photoId: number | string;
}

export function readPresignedUpload(body: unknown): PresignedUpload {
  const raw = unwrap<Record<string, unknown>>(body) ?? {};
  return {
    presignedUrl: String(raw.presignedUrl ?? ''),
    fields: (raw.fields as Record<string, string> | undefined) ?? {},
    photoId: raw.photoId as number | string,
  };
}

/** Picture answers carry the academy in `academy`, else are the academy themselves. */
function academyOfPictureAnswer(body: unknown): Academy | null {
  const result = unwrapOptional<RawAcademy>(body);
  if (!result || typeof result !== 'object') return null;
  const academy = (result.academy as RawAcademy | undefined) ?? result;
  return academy && (academy.ID !== undefined || academy.id !== undefined) ? mapAcademy(academy) : null;
}

/** The fields the creation and edit screens send. */
export interface AcademyFields {
  name?: string;
  description?: string;
  phone?: string;
  email?: string;
  website?: string;
  instagram_url?: string;
  facebook_url?: string;
  sportIds?: number[];
  has_landing_page?: boolean;
  show_description?: boolean;
  show_info?: boolean;
  show_schedule?: boolean;
  show_team?: boolean;
  show_pricing?: boolean;
  onboarding_completed?: boolean;
  enableCompetitionFiltering?: boolean;
}

/** One place sent with a creation request. */
export interface DraftAcademyAddress {
  name: string;
  place_id: string;
  description?: string;
  is_primary: boolean;
  formatted_address?: string;
  latitude?: number | null;
  longitude?: number | null;
  street_number?: string;
  street_name?: string;
  city?: string;
  postal_code?: string;
  country?: string;
  country_code?: string;
}

export interface DraftAcademyData extends AcademyFields {
  name: string;
  size: AcademySize;
  addresses: DraftAcademyAddress[];
}

export const academiesApi = {
  async getAcademies(): Promise<Academy[]> {
    const { data } = await apiClient.get('/api/academies');
    return unwrapList<RawAcademy>(data).map(mapAcademy);
  },

  async getAcademyById(id: number): Promise<Academy> {
    const { data } = await apiClient.get(`/api/academies/${id}`);
    return mapAcademy(unwrap<RawAcademy>(data));
  },

  async createAcademy(fields: AcademyFields): Promise<Academy> {
    const { data } = await apiClient.post('/api/academies', fields);
    return mapAcademy(unwrap<RawAcademy>(data));
  },

  async createDraftAcademy(draft: DraftAcademyData): Promise<Academy> {
    const { data } = await apiClient.post('/api/academies/draft', draft);
    return mapAcademy(unwrap<RawAcademy>(data));
  },

  async validateDraftAcademy(id: number): Promise<Academy> {
    const { data } = await apiClient.post(`/api/academies/draft/${id}/validate`);
    return mapAcademy(unwrap<RawAcademy>(data));
  },

  /** The answer is handed back as it comes; the client reads nothing of it. */
  async joinAcademyWithCode(code: string): Promise<unknown> {
    const { data } = await apiClient.post('/api/academies/join', { code });
    return unwrap<unknown>(data);
  },

  async updateAcademy(id: number, fields: AcademyFields): Promise<Academy> {
    const { data } = await apiClient.put(`/api/academies/${id}`, fields);
    return mapAcademy(unwrap<RawAcademy>(data));
  },

  async deleteAcademy(id: number): Promise<void> {
    await apiClient.delete(`/api/academies/${id}`);
  },

  async getStudentsInDifficulty(id: number, period: string, threshold: number): Promise<unknown[]> {
    const { data } = await apiClient.get(`/api/academies/${id}/students/difficulties`, {
      params: { period, threshold },
    });
    return unwrapList<unknown>(data);
  },

  async getAcademyPhotoPresignUrl(id: number): Promise<PresignedUpload> {
    const { data } = await apiClient.post(`/api/academies/${id}/photo/presign`);
    return readPresignedUpload(data);
  },

  async saveAcademyPhoto(id: number, photoId: number | string): Promise<Academy | null> {
    const { data } = await apiClient.post(`/api/academies/${id}/photo`, { academyId: id, photoId });
    return academyOfPictureAnswer(data);
  },

  async deleteAcademyPhoto(id: number): Promise<Academy | null> {
    const { data } = await apiClient.delete(`/api/academies/${id}/photo`, { data: { academyId: id } });
    return academyOfPictureAnswer(data);
  },

  async getAcademyCoverPresignUrl(id: number): Promise<PresignedUpload> {
    const { data } = await apiClient.post(`/api/academies/${id}/cover/presign`, {
      contentType: 'image/jpeg',
    });
    return readPresignedUpload(data);
  },

  async saveAcademyCover(id: number, photoId: number | string): Promise<Academy | null> {
    const { data } = await apiClient.post(`/api/academies/${id}/cover`, { photoId });
    return academyOfPictureAnswer(data);
  },

  async deleteAcademyCover(id: number): Promise<Academy | null> {
    const { data } = await apiClient.delete(`/api/academies/${id}/cover`);
    return academyOfPictureAnswer(data);
  },

  uploadAcademyPhotoToStorage: uploadPhotoToStorage,
  uploadAcademyCoverToStorage: uploadPhotoToStorage,
};

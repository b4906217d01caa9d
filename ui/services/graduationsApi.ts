import { apiClient } from '@/services/apiClient';
import { unwrap, unwrapList } from '@/services/serviceTable';

export interface Sport {
  id: number;
  name: string;
  slug: string;
  /** The sport has a grade ladder; only such sports appear in graduation screens. */
  canGraduate: boolean;
  kind?: string;
}

export interface Graduation {
  id: number;
  sportId: number;
  beltColor: string;
  stripes: number;
  dateAwarded: string;
  awardedBy?: string | null;
  notes?: string | null;
}

export interface GraduationBody {
  sportId: number;
  beltColor: string;
  stripes: number;
  dateAwarded: string;
  awardedBy?: string;
  notes?: string;
}

/** Optional texts are left out when empty rather than sent blank. */
function bodyOf(graduation: GraduationBody): GraduationBody {
  const { awardedBy, notes, ...required } = graduation;
  return { ...required, ...(awardedBy ? { awardedBy } : {}), ...(notes ? { notes } : {}) };
}

export const graduationsApi = {
  async getSports(): Promise<Sport[]> {
    const { data } = await apiClient.get('/api/sports');
    return unwrapList<Sport>(data);
  },

  async getGraduationsBySport(userId: number, sportSlug: string): Promise<Graduation[]> {
    const { data } = await apiClient.get(`/api/users/${userId}/graduations/${encodeURIComponent(sportSlug)}`);
    return unwrapList<Graduation>(data);
  },

  async createGraduation(userId: number, sportSlug: string, graduation: GraduationBody): Promise<Graduation> {
    const { data } = await apiClient.post(
      `/api/users/${userId}/graduations/${encodeURIComponent(sportSlug)}`,
      bodyOf(graduation),
    );
    return unwrap<Graduation>(data);
  },

  async updateGraduation(
    userId: number,
    graduationId: number,
    graduation: GraduationBody,
  ): Promise<Graduation> {
    const { data } = await apiClient.put(
      `/api/users/${userId}/graduations/${graduationId}`,
      bodyOf(graduation),
    );
    return unwrap<Graduation>(data);
  },

  async deleteGraduation(userId: number, graduationId: number): Promise<void> {
    await apiClient.delete(`/api/users/${userId}/graduations/${graduationId}`);
  },
};

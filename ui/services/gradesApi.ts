import { apiClient } from '@/services/apiClient';
import { unwrapList } from '@/services/serviceTable';

/** One rung of a sport's ladder; a belt is the set of rungs sharing a `code`. */
export interface Grade {
  id: number;
  code: string;
  name: string;
  stripes: number;
  sortOrder: number;
  primaryColor: string;
  secondaryColor?: string | null;
  isChildGrade: boolean;
  isAdultGrade: boolean;
}

export const gradesApi = {
  async getGradesBySport(slug: string): Promise<Grade[]> {
    const { data } = await apiClient.get(`/api/sports/${encodeURIComponent(slug)}/grades`);
    return unwrapList<Grade>(data);
  },
};

import { apiClient } from '@/services/apiClient';
import { mapApiUserToUser, type User } from '@/services/authApi';
import { readPresignedUpload, type PresignedUpload } from '@/services/academiesApi';
import { unwrap, unwrapList } from '@/services/serviceTable';

/** Filters of the member list; lists are joined by commas and left out when empty. */
export interface AcademyUsersFilters {
  page?: number;
  limit?: number;
  q?: string;
  role?: string;
  gender?: string;
  grades?: string[];
  status?: string[];
  birthYearRange?: string;
  orderBy?: 'firstName' | 'lastName' | 'birthday' | 'grade' | 'createdAt';
  orderDir?: 'asc' | 'desc';
}

export interface AcademyMemberPage {
  data: User[];
  total: number;
  page: number;
  limit: number;
  totalPages: number;
}

function memberQuery(filters: AcademyUsersFilters): Record<string, string | number> {
  const query: Record<string, string | number> = {};
  for (const [name, value] of Object.entries(filters)) {
    if (value === undefined || value === null || value === '') continue;
    if (Array.isArray(value)) {
      if (value.length > 0) query[name] = value.join(',');
    } else {
      query[name] = value as string | number;
    }
  }
  return query;
}

export function readMemberPage(body: unknown, filters: AcademyUsersFilters): AcademyMemberPage {
  const raw = (body && typeof body === 'object' ? body : {}) as {
    data?: unknown;
    meta?: { total?: number; page?: number; per_page?: number };
  };
  const list = Array.isArray(raw.data) ? (raw.data as Record<string, unknown>[]).map(mapApiUserToUser) : [];
  const total = raw.meta?.total ?? list.length;
  const limit = raw.meta?.per_page ?? filters.limit ?? 100;
  return {
    data: list,
    total,
    page: raw.meta?.page ?? filters.page ?? 1,
    limit,
    totalPages: limit > 0 ? Math.ceil(total / limit) : 0,
  };
}

/** User answers of the photo operations: `data.user`, else `user`, else `data`, else the body. */
function userOfAnswer(body: unknown): User {
  const raw = (body ?? {}) as { data?: { user?: unknown }; user?: unknown };
  const user = raw.data?.user ?? raw.user ?? unwrap<unknown>(body);
  return mapApiUserToUser(user as Record<string, unknown>);
}

export const usersApi = {
  async getUserById(userId: number): Promise<User> {
    const { data } = await apiClient.get(`/api/users/${userId}`);
    return mapApiUserToUser(unwrap<Record<string, unknown>>(data));
  },

  async getAcademyUsers(academyId: number, filters: AcademyUsersFilters = {}): Promise<AcademyMemberPage> {
    const { data } = await apiClient.get(`/api/academies/${academyId}/users`, {
      params: memberQuery(filters),
    });
    return readMemberPage(data, filters);
  },

  async promoteUserToProfessor(academyId: number, userId: number): Promise<unknown> {
    const { data } = await apiClient.put(`/api/academies/${academyId}/users/${userId}/promote-to-professor`);
    return data;
  },

  async demoteUserToStudent(academyId: number, userId: number): Promise<unknown> {
    const { data } = await apiClient.put(`/api/academies/${academyId}/users/${userId}/demote-to-student`);
    return data;
  },

  async validateUser(academyId: number, userId: number): Promise<unknown> {
    const { data } = await apiClient.put(`/api/academies/${academyId}/users/${userId}/validate`);
    return data;
  },

  async blockUser(academyId: number, userId: number): Promise<unknown> {
    const { data } = await apiClient.put(`/api/academies/${academyId}/users/${userId}/block`);
    return data;
  },

  async excludeUser(academyId: number, userId: number): Promise<void> {
    await apiClient.delete(`/api/academies/${academyId}/users/${userId}`);
  },

  async assignOwnerRole(academyId: number, userId: number): Promise<void> {
    await apiClient.post(`/api/academies/${academyId}/owners`, { userId });
  },

  async removeOwnerRole(academyId: number, userId: number): Promise<void> {
    await apiClient.post(`/api/academies/${academyId}/owners/remove`, { userId });
  },

  async switchMainOwner(academyId: number, newOwnerId: number): Promise<void> {
    await apiClient.put(`/api/academies/${academyId}/owners/switch-main`, { newOwnerId });
  },

  async getMyAssistedClasses(academyId: number): Promise<unknown[]> {
    const { data } = await apiClient.get('/api/users/me/assisted-classes', {
      params: { academy_id: academyId },
    });
    return unwrapList<unknown>(data);
  },

  async getPresignedPhotoUrl(): Promise<PresignedUpload> {
    const { data } = await apiClient.post('/api/users/me/photo/presign');
    return readPresignedUpload(data);
  },

  async saveProfilePhoto(photoId: number | string): Promise<User> {
    const { data } = await apiClient.post('/api/users/me/photo', { photoId });
    return userOfAnswer(data);
  },

  async deleteProfilePhoto(): Promise<void> {
    await apiClient.delete('/api/users/me/photo');
  },
};

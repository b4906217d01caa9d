import { apiClient } from '@/services/apiClient';
import { getInMemoryAccessToken } from '@/services/apiSession';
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

  /**
   * A login account made by the platform administration. Sign-up is a public call that never
   * carries the session on its own; only with the administrator's token does the service accept
   * the role and the academy, so this one call passes it.
   */
  async createUser(form: NewAccountForm): Promise<User> {
    const token = getInMemoryAccessToken();
    const { data } = await apiClient.post(
      '/api/auth/signup',
      form,
      token ? { headers: { Authorization: `Bearer ${token}` } } : undefined,
    );
    return mapApiUserToUser(unwrap<Record<string, unknown>>(data));
  },

  async updateUser(userId: number, fields: ProfileFields): Promise<User> {
    const { data } = await apiClient.patch(`/api/users/${userId}`, fields);
    return mapApiUserToUser(unwrap<Record<string, unknown>>(data));
  },

  async requestEmailUpdate(userId: number, newEmail: string): Promise<EmailChangeRequest> {
    const { data } = await apiClient.post(`/api/users/${userId}/email/update-request`, {
      new_email: newEmail,
    });
    const answer = unwrap<{ expires_at?: string; code?: string }>(data) ?? {};
    return { expiresAt: answer.expires_at ?? null, code: answer.code ?? null };
  },

  async confirmEmailUpdate(userId: number, code: string): Promise<void> {
    await apiClient.post(`/api/users/${userId}/email/confirm-update`, { code });
  },

  async createManagedUser(academyId: number, fields: ManagedMemberFields): Promise<User> {
    const { data } = await apiClient.post(`/api/academies/${academyId}/users/owner-managed`, fields);
    return mapApiUserToUser(unwrap<Record<string, unknown>>(data));
  },

  async updateManagedUser(academyId: number, userId: number, fields: ManagedMemberFields): Promise<User> {
    const { data } = await apiClient.put(`/api/academies/${academyId}/users/${userId}/owner-managed`, fields);
    return mapApiUserToUser(unwrap<Record<string, unknown>>(data));
  },

  async deleteManagedUser(academyId: number, userId: number): Promise<void> {
    await apiClient.delete(`/api/academies/${academyId}/users/${userId}/owner-managed`);
  },

  async transferManagedAccount(academyId: number, userId: number, email: string): Promise<unknown> {
    const { data } = await apiClient.post(
      `/api/academies/${academyId}/users/${userId}/transfer-managed-account`,
      {
        email,
      },
    );
    return data;
  },

  async getManagedUserPresignedPhotoUrl(academyId: number, userId: number): Promise<PresignedUpload> {
    const { data } = await apiClient.post(`/api/academies/${academyId}/users/${userId}/photo/presign`);
    return readPresignedUpload(data);
  },

  async saveManagedUserProfilePhoto(
    academyId: number,
    userId: number,
    photoId: number | string,
  ): Promise<User> {
    const { data } = await apiClient.post(`/api/academies/${academyId}/users/${userId}/photo`, { photoId });
    return userOfAnswer(data);
  },

  async deleteManagedUserProfilePhoto(academyId: number, userId: number): Promise<void> {
    await apiClient.delete(`/api/academies/${academyId}/users/${userId}/photo`);
  },

  async getInactiveUsers(academyId: number, days = 30, page = 1, perPage = 20): Promise<InactiveMemberPage> {
    const { data } = await apiClient.get(`/api/academies/${academyId}/users/inactive`, {
      params: { days, page, per_page: perPage },
    });
    const body = (data ?? {}) as { data?: InactiveMember[]; pagination?: InactiveMemberPage['pagination'] };
    const entries = Array.isArray(body.data) ? body.data : [];
    return {
      data: entries,
      pagination: body.pagination ?? { page, per_page: perPage, total: entries.length },
    };
  },
};

/** The fields a user edits on his own profile; `null` clears an optional one. */
export interface ProfileFields {
  firstName?: string;
  lastName?: string;
  phoneNumber?: string | null;
  birthday?: string | null;
  country?: string | null;
  gender?: string | null;
  beltColor?: string | null;
  weightCategory?: string | null;
}

/** A member the academy manages: the profile fields plus his role in the academy. */
/** A login account as the administration's member form sends it (the service spells `lastname`). */
export interface NewAccountForm {
  firstName: string;
  lastname: string;
  password: string;
  email: string;
  phoneNumber?: string;
  birthday?: string;
  country?: string;
  gender?: string;
  weightCategory?: string;
  beltColor?: string;
  role: 'student' | 'professor';
  academyId?: number;
}

export interface ManagedMemberFields extends ProfileFields {
  role?: 'Student' | 'Professor';
}

export interface EmailChangeRequest {
  expiresAt: string | null;
  /** Only from a service started for tests. */
  code: string | null;
}

export interface InactiveMember {
  user: { id: number; first_name: string; last_name: string; email: string | null };
  last_attended_at: string | null;
}

export interface InactiveMemberPage {
  data: InactiveMember[];
  pagination: { page: number; per_page: number; total: number };
}

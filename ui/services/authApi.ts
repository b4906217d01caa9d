import { apiClient, setAuthToken } from '@/services/apiClient';
import { unwrap } from '@/services/serviceTable';

export type { UserRoleEntry, UserAcademy, User } from '@/services/userTypes';
import type { UserAcademy, User } from '@/services/userTypes';

export interface TokenSet {
  access_token: string;
  refresh_token: string;
  expires_at: string;
}

export interface MfaChallenge {
  mfa_required: true;
  challenge_token: string;
}

export interface SignupData {
  firstName: string;
  lastName: string;
  email: string;
  password: string;
  birthday: string;
  beltColor: string;
  gender: string;
  weightCategory: string;
  phoneNumber: string;
}

export function mapApiUserToUser(api: Record<string, unknown>): User {
  const { condition_description, academy, ...rest } = api;
  const user = { ...rest } as User;
  if (condition_description !== undefined) user.conditionDescription = condition_description as string;
  if (!Array.isArray(user.user_roles)) user.user_roles = [];
  if (academy && typeof academy === 'object') {
    const record = academy as Record<string, unknown>;
    user.academy = { ...record, draft: record.is_draft === true } as UserAcademy;
  } else if (academy === null) {
    user.academy = null;
  }
  return user;
}

export function isMfaChallenge(answer: unknown): answer is MfaChallenge {
  if (!answer || typeof answer !== 'object') return false;
  const record = answer as Record<string, unknown>;
  return record.mfa_required === true && typeof record.challenge_token === 'string';
}

/** Older answers name the access token `token`; missing members become empty texts. */
export function readTokenSet(answer: unknown): TokenSet {
  const record = (answer && typeof answer === 'object' ? answer : {}) as Record<string, unknown>;
  const text = (value: unknown) => (typeof value === 'string' ? value : '');
  return {
    access_token: text(record.access_token) || text(record.token),
    refresh_token: text(record.refresh_token),
    expires_at: text(record.expires_at),
  };
}

function messageOf(body: unknown, fallback: string): string {
  const record = unwrap<Record<string, unknown> | null>(body);
  return typeof record?.message === 'string' && record.message ? record.message : fallback;
}

export const authApi = {
  async login(credentials: { login: string; password: string }): Promise<TokenSet | MfaChallenge> {
    const { data } = await apiClient.post('/api/auth/login', credentials);
    const answer = unwrap<unknown>(data);
    if (isMfaChallenge(answer)) return answer;
    const tokens = readTokenSet(answer);
    if (tokens.access_token) setAuthToken(tokens.access_token);
    return tokens;
  },

  async register(data: SignupData): Promise<TokenSet | MfaChallenge> {
    await apiClient.post('/api/auth/signup', {
      firstName: data.firstName,
      lastname: data.lastName,
      password: data.password,
      email: data.email,
      birthday: data.birthday,
      beltColor: data.beltColor,
      gender: data.gender,
      weightCategory: data.weightCategory,
      phoneNumber: data.phoneNumber,
      category: 'student',
    });
    return authApi.login({ login: data.email, password: data.password });
  },

  async getMe(): Promise<User> {
    const { data } = await apiClient.get('/api/users/me');
    return mapApiUserToUser(unwrap<Record<string, unknown>>(data));
  },

  async refreshToken(refreshToken: string | null): Promise<TokenSet> {
    const { data } = await apiClient.post(
      '/api/auth/refresh',
      {},
      refreshToken ? { headers: { Authorization: `Bearer ${refreshToken}` } } : undefined,
    );
    return readTokenSet(unwrap<unknown>(data));
  },

  async logout(): Promise<void> {
    try {
      await apiClient.post('/api/auth/logout', {});
    } catch (error) {
      console.warn('[Auth] Logout API call failed, but continuing with local logout', error);
    }
  },

  async resetPassword(email: string): Promise<{ message: string; success: boolean }> {
    const { data } = await apiClient.post('/api/auth/forgot-password', { email });
    const record = unwrap<Record<string, unknown> | null>(data);
    return {
      message: messageOf(data, 'Email de réinitialisation envoyé'),
      success: record?.success !== false,
    };
  },

  async sendVerificationEmail(email: string): Promise<void> {
    await apiClient.post('/api/auth/send-verification', { email });
  },

  async verifyEmailByToken(id: string, token: string): Promise<{ verified: boolean; message: string }> {
    const { data } = await apiClient.get('/api/auth/verify-email', { params: { id, token } });
    const record = unwrap<Record<string, unknown> | null>(data);
    return { verified: record?.verified === true, message: messageOf(data, '') };
  },

  async resetPasswordWithToken(email: string, token: string, password: string): Promise<{ message: string }> {
    const { data } = await apiClient.post('/api/auth/reset-password', { email, token, password });
    return { message: messageOf(data, 'Mot de passe réinitialisé avec succès') };
  },

  async completeTransferManagedAccount(
    id: string,
    token: string,
    password: string,
  ): Promise<{ message: string }> {
    const { data } = await apiClient.post(
      '/api/auth/transfer-managed-account/complete',
      { token, password },
      { params: { id } },
    );
    return { message: messageOf(data, 'Compte transféré avec succès') };
  },

  async confirmEmailUpdateByLink(id: string, token: string): Promise<{ message: string }> {
    // The e-mailed confirmation lives outside /api; `format=json` asks for data, not a page.
    const { data } = await apiClient.get('/auth/confirm-email-update', {
      params: { id, token, format: 'json' },
    });
    return { message: messageOf(data, '') };
  },

  async deleteAccount(): Promise<void> {
    await apiClient.delete('/api/users/me');
  },
};

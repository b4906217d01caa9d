import { apiClient, setAuthToken, setAuthTokens } from '@/services/apiClient';
import { readTokenSet, type TokenSet } from '@/services/authApi';
import { unwrap } from '@/services/serviceTable';

export interface MfaStatus {
  mfa_enabled: boolean;
  /** Recommended for this user (academy owners), not enforced. */
  mfa_required: boolean;
}

export interface MfaSetup {
  secret: string;
  /** Authenticator enrolment address, drawn as a QR code on this device. */
  qr_code_url: string;
  backup_codes: string[];
}

export const mfaApi = {
  async getStatus(): Promise<MfaStatus> {
    const { data } = await apiClient.get('/api/auth/mfa/status');
    const record = unwrap<Partial<MfaStatus> | null>(data);
    return { mfa_enabled: record?.mfa_enabled === true, mfa_required: record?.mfa_required === true };
  },

  async setup(): Promise<MfaSetup> {
    const { data } = await apiClient.post('/api/auth/mfa/setup', {});
    const record = unwrap<Partial<MfaSetup> | null>(data);
    return {
      secret: record?.secret ?? '',
      qr_code_url: record?.qr_code_url ?? '',
      backup_codes: Array.isArray(record?.backup_codes) ? record.backup_codes : [],
    };
  },

  async verifySetup(code: string): Promise<void> {
    await apiClient.post('/api/auth/mfa/verify-setup', { code });
  },

  async disable(code: string): Promise<void> {
    await apiClient.post('/api/auth/mfa/disable', { code });
  },

  async verifyLoginMfa(challenge: { challenge_token: string; mfa_code: string }): Promise<TokenSet> {
    const { data } = await apiClient.post('/api/auth/login/verify-mfa', challenge);
    const tokens = readTokenSet(unwrap<unknown>(data));
    setAuthToken(tokens.access_token);
    setAuthTokens(tokens.access_token, tokens.refresh_token, tokens.expires_at);
    return tokens;
  },
};

import { apiClient } from '@/services/apiClient';
import type { ActiveQRToken, GenerateTokenBody, QRToken, ValidationResult } from '@/services/attendanceTypes';
import { unwrap, unwrapOptional } from '@/services/serviceTable';
import { publicWebHost } from '@/utils/inviteLink';

export const VALIDATE_ATTENDANCE_PATH = '/validate-attendance';

const BARE_TOKEN = /^[A-Za-z0-9_-]{43,44}$/;

export function isBareToken(text: string): boolean {
  return BARE_TOKEN.test(text);
}

/**
 * The token of a scanned or pasted text: the rest of a validation link of our public host, the
 * `token` parameter of any other absolute link, or the text itself when it is a bare token.
 * Anything else yields none, so no request is sent for it.
 */
export function extractTokenFromQRData(text: string, host: string = publicWebHost()): string | null {
  const scanned = text.trim();
  const ownPrefix = `${host}${VALIDATE_ATTENDANCE_PATH}?token=`;
  if (scanned.startsWith(ownPrefix)) {
    const rest = scanned.slice(ownPrefix.length);
    return rest === '' ? null : rest;
  }
  try {
    const token = new URL(scanned).searchParams.get('token');
    if (token) return token;
  } catch {
    // Not a link: it may still be the token itself.
  }
  return isBareToken(scanned) ? scanned : null;
}

/** The in-application path of the validation screen for a token. */
export function validateAttendancePath(token: string): string {
  return `${VALIDATE_ATTENDANCE_PATH}?token=${encodeURIComponent(token)}`;
}

export const qrAttendanceApi = {
  async generateToken(classId: number, body: GenerateTokenBody = {}): Promise<QRToken> {
    const { data } = await apiClient.post(`/api/classes/${classId}/attendance/qr-token`, body);
    return unwrap<QRToken>(data);
  },

  async getActiveToken(classId: number): Promise<ActiveQRToken> {
    const { data } = await apiClient.get(`/api/classes/${classId}/attendance/qr-token`);
    const answer = unwrapOptional<Partial<ActiveQRToken>>(data);
    const token = answer?.token ?? null;
    return { has_active_token: answer?.has_active_token === true && token !== null, token };
  },

  async deactivateToken(classId: number, tokenId: number): Promise<void> {
    await apiClient.delete(`/api/classes/${classId}/attendance/qr-token/${tokenId}`);
  },

  async validateAttendance(token: string): Promise<ValidationResult> {
    const { data } = await apiClient.post('/api/classes/attendance/validate', { token });
    return unwrapOptional<ValidationResult>(data) ?? {};
  },
};

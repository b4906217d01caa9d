import { apiClient } from '@/services/apiClient';
import { unwrap, unwrapList } from '@/services/serviceTable';

export type InvitationRole = 'Professor' | 'Student';

export interface Invitation {
  id: number;
  email: string;
  role: InvitationRole;
  status?: string;
  [field: string]: unknown;
}

export const invitationsApi = {
  /** The address is sent trimmed and in lower case so one person is never invited twice. */
  async createInvitation(
    academyId: number,
    invitation: { email: string; role: InvitationRole },
  ): Promise<unknown> {
    const { data } = await apiClient.post(`/api/academies/${academyId}/invitations`, {
      email: invitation.email.trim().toLowerCase(),
      role: invitation.role,
    });
    return unwrap<unknown>(data);
  },

  async getInvitations(academyId: number, status?: string): Promise<Invitation[]> {
    const { data } = await apiClient.get(`/api/academies/${academyId}/invitations`, {
      params: status ? { status } : {},
    });
    return unwrapList<Invitation>(data);
  },

  async getInvitation(academyId: number, invitationId: number): Promise<Invitation> {
    const { data } = await apiClient.get(`/api/academies/${academyId}/invitations/${invitationId}`);
    return unwrap<Invitation>(data);
  },

  async updateInvitation(
    academyId: number,
    invitationId: number,
    fields: Partial<Invitation>,
  ): Promise<Invitation> {
    const { data } = await apiClient.put(`/api/academies/${academyId}/invitations/${invitationId}`, fields);
    return unwrap<Invitation>(data);
  },

  async deleteInvitation(academyId: number, invitationId: number): Promise<void> {
    await apiClient.delete(`/api/academies/${academyId}/invitations/${invitationId}`);
  },
};

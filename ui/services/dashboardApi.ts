import { apiClient } from '@/services/apiClient';
import { readInactivePage, type InactiveUsersPage } from '@/components/members/inactiveUsers';
import { unwrap } from '@/services/serviceTable';

/** The owner area's figures; every missing number counts as 0. */
export interface DashboardSummary {
  users: { newThisMonth: number; inactiveCount: number; pendingCount: number };
}

function count(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

export function readSummary(body: unknown): DashboardSummary {
  const raw = (unwrap<{ users?: Record<string, unknown> }>(body) ?? {}) as {
    users?: Record<string, unknown>;
  };
  const users = raw.users ?? {};
  return {
    users: {
      newThisMonth: count(users.newThisMonth),
      inactiveCount: count(users.inactiveCount),
      pendingCount: count(users.pendingCount),
    },
  };
}

export const dashboardApi = {
  async getSummary(academyId: number, days = 30): Promise<DashboardSummary> {
    const { data } = await apiClient.get(`/api/academies/${academyId}/dashboard/summary`, {
      params: { days },
    });
    return readSummary(data);
  },

  async getInactiveUsers(academyId: number, days = 30, page = 1, perPage = 20): Promise<InactiveUsersPage> {
    const { data } = await apiClient.get(`/api/academies/${academyId}/users/inactive`, {
      params: { days, page, per_page: perPage },
    });
    return readInactivePage(data, page, perPage);
  },
};

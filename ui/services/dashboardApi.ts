import { apiClient } from '@/services/apiClient';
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
};

import type { UserAcademyStatus } from '@/stores/profileRoles';

export type HomeView = 'pendingAcademy' | 'noAcademy' | 'pendingApproval' | 'schedule';

/**
 * Which view the home screen shows, in this order: a draft academy awaiting approval, no
 * academy at all, a membership still pending or blocked, else the schedule.
 */
export function homeViewFor(input: {
  academyIsDraft: boolean;
  activeAcademyId: number | null;
  status: UserAcademyStatus | null;
}): HomeView {
  if (input.academyIsDraft) return 'pendingAcademy';
  if (input.activeAcademyId === null) return 'noAcademy';
  if (input.status === 'pending_for_approval' || input.status === 'blocked') return 'pendingApproval';
  return 'schedule';
}

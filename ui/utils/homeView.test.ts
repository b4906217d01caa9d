import { describe, expect, it } from 'vitest';
import { homeViewFor } from '@/utils/homeView';

describe('home screen view', () => {
  it.each([
    [{ academyIsDraft: true, activeAcademyId: null, status: null }, 'pendingAcademy'],
    [{ academyIsDraft: false, activeAcademyId: null, status: null }, 'noAcademy'],
    [{ academyIsDraft: false, activeAcademyId: 3, status: 'blocked' }, 'pendingApproval'],
    [{ academyIsDraft: false, activeAcademyId: 3, status: 'pending_for_approval' }, 'pendingApproval'],
    [{ academyIsDraft: false, activeAcademyId: 3, status: 'validated' }, 'schedule'],
  ] as const)('%o → %s', (input, view) => {
    expect(homeViewFor(input)).toBe(view);
  });
});

import { describe, expect, it } from 'vitest';
import { latestMembership } from '@/hooks/academies/latestMembership';
import type { UserRoleEntry } from '@/services/authApi';

const entry = (academy_id: number, createdAt?: string, updatedAt?: string): UserRoleEntry => ({
  academy_id,
  role: 'student',
  status: 'validated',
  ...(createdAt === undefined ? {} : { createdAt }),
  ...(updatedAt === undefined ? {} : { updatedAt }),
});

describe('the membership begun last', () => {
  it.each([
    {
      case: 'the latest creation wins over list order',
      entries: [
        entry(7, '2026-01-01T10:00:00Z'),
        entry(3, '2026-03-01T10:00:00Z'),
        entry(5, '2025-12-01T00:00:00Z'),
      ],
      chosen: 3,
    },
    {
      case: 'the change date stands in for a missing creation date',
      entries: [entry(7, '2026-01-01T10:00:00Z'), entry(9, undefined, '2026-02-01T00:00:00Z')],
      chosen: 9,
    },
    {
      case: 'the creation date counts before the change date',
      entries: [entry(7, '2026-01-01T00:00:00Z', '2026-12-01T00:00:00Z'), entry(9, '2026-02-01T00:00:00Z')],
      chosen: 9,
    },
    {
      case: 'missing and unreadable dates count as the epoch',
      entries: [entry(4), entry(6, 'not a date'), entry(8, '1971-01-01T00:00:00Z')],
      chosen: 8,
    },
    { case: 'of equal dates the first listed wins', entries: [entry(2), entry(1)], chosen: 2 },
    {
      case: 'of equal timestamps written differently the first listed wins',
      entries: [entry(2, '2026-05-01T12:00:00Z'), entry(1, '2026-05-01T14:00:00+02:00')],
      chosen: 2,
    },
  ])('$case', ({ entries, chosen }) => {
    expect(latestMembership(entries)?.academy_id).toBe(chosen);
  });

  it('yields none without memberships', () => {
    expect(latestMembership([])).toBeNull();
    expect(latestMembership(undefined)).toBeNull();
  });
});

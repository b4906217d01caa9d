import type { UserRoleEntry } from '@/services/authApi';

/** When a membership began, in milliseconds: its creation, else its last change, else the epoch. */
function membershipTime(entry: UserRoleEntry): number {
  for (const text of [entry.createdAt, entry.updatedAt]) {
    if (!text) continue;
    const time = Date.parse(text);
    if (!Number.isNaN(time)) return time;
  }
  return 0;
}

/**
 * The membership begun last: after joining, that is the academy just joined, whatever other
 * academies the user already belonged to. Of equal dates the first listed wins.
 */
export function latestMembership(entries: readonly UserRoleEntry[] | null | undefined): UserRoleEntry | null {
  let latest: UserRoleEntry | null = null;
  let latestTime = -Infinity;
  for (const entry of entries ?? []) {
    if (typeof entry.academy_id !== 'number' || !Number.isFinite(entry.academy_id)) continue;
    const time = membershipTime(entry);
    if (time > latestTime) {
      latest = entry;
      latestTime = time;
    }
  }
  return latest;
}

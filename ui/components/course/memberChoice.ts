import { foldText, fullName } from '@/components/classes/memberPicking';
import { membershipIn } from '@/components/members/MemberRow';
import type { User } from '@/services/authApi';

/** Owner-managed members carry a badge and come right after those already in. */
export const isManaged = (user: User, academyId: number | null) =>
  membershipIn(user, academyId)?.status === 'owner_managed';

/**
 * The members an enrolment screen offers: those already in first, then owner-managed ones, then
 * by name.
 */
export function enrolmentOrder(
  users: readonly User[],
  inAlready: ReadonlySet<number>,
  academyId: number | null,
) {
  return [...users].sort(
    (a, b) =>
      Number(inAlready.has(b.id)) - Number(inAlready.has(a.id)) ||
      Number(isManaged(b, academyId)) - Number(isManaged(a, academyId)) ||
      foldText(fullName(a)).localeCompare(foldText(fullName(b))),
  );
}

/** Whether one more member may be ticked: never past the capacity, when there is one. */
export function canPickMore(chosen: number, capacity: number | null | undefined): boolean {
  return capacity === null || capacity === undefined || capacity <= 0 || chosen < capacity;
}

/** Who leaves and who joins an auto-enrolment list; removals are sent before additions. */
export function listChanges(initial: ReadonlySet<number>, chosen: ReadonlySet<number>) {
  return {
    removed: [...initial].filter((id) => !chosen.has(id)),
    added: [...chosen].filter((id) => !initial.has(id)),
  };
}

/** Enrols each member in turn, counting rather than stopping at the first refusal. */
export async function enrolEach(
  ids: readonly number[],
  enrolOne: (id: number) => Promise<unknown>,
): Promise<{ succeeded: number; failed: number }> {
  let succeeded = 0;
  let failed = 0;
  for (const id of ids) {
    try {
      await enrolOne(id);
      succeeded += 1;
    } catch {
      failed += 1;
    }
  }
  return { succeeded, failed };
}

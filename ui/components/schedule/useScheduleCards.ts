import { useRouter } from '@tanstack/react-router';
import { useCallback, useMemo } from 'react';
import { useJoinFromCard, needsSubscription } from '@/components/schedule/useJoinFromCard';
import { COURSE_ROUTE, courseSearchOf } from '@/components/schedule/itemLinks';
import { useDesignStore } from '@/stores/designStore';
import { isAcademyManager, isAdmin, isProfessor, isAcademyOwner } from '@/stores/profileRoles';
import { useProfileStore } from '@/stores/profileStore';
import type { ScheduleItem } from '@/utils/recurrence/types';
import { getEnrollmentState, type EnrollmentItem } from '@/utils/schedule/enrollmentState';
import { filterBySubscription } from '@/utils/schedule/subscriptionFilter';

const NO_SUBSCRIBED_RULES: ReadonlySet<number> = new Set();

/**
 * The rules the member's active subscriptions cover. Academies have no plans yet, so no rule is
 * covered: classes that need a subscription stay locked for students until plans exist.
 */
export function useSubscribedRecurrenceIds(): ReadonlySet<number> {
  return NO_SUBSCRIBED_RULES;
}

/** What every view of the schedule needs to show and act on its cards. */
export function useScheduleCards() {
  const router = useRouter();
  const userId = useProfileStore((state) => state.user?.id ?? null);
  const academyId = useProfileStore((state) => state.activeAcademyId);
  const manages = useProfileStore((state) => {
    const view = { user: state.user, activeAcademyId: state.activeAcademyId };
    return isAdmin(view) || isAcademyManager(view);
  });
  const teaches = useProfileStore((state) => {
    const view = { user: state.user, activeAcademyId: state.activeAcademyId };
    return isAcademyOwner(view) || isProfessor(view);
  });
  const design = useDesignStore((state) => state.classItemDesign);
  const filterOn = useDesignStore((state) => state.showSubscribedCoursesOnly);
  const subscribed = useSubscribedRecurrenceIds();

  const isLocked = useCallback(
    (item: ScheduleItem) =>
      !manages &&
      needsSubscription(item) &&
      !(
        item.recurrence_rule_id !== null &&
        item.recurrence_rule_id !== undefined &&
        subscribed.has(item.recurrence_rule_id)
      ),
    [manages, subscribed],
  );
  const onJoin = useJoinFromCard({ academyId, userId, isLocked });
  const onOpen = useCallback(
    (item: ScheduleItem) => void router.navigate({ to: COURSE_ROUTE, search: courseSearchOf(item) } as never),
    [router],
  );
  const stateOf = useCallback(
    (item: ScheduleItem, now: Date = new Date()) =>
      getEnrollmentState(item as EnrollmentItem, { userId, now, showFull: true }),
    [userId],
  );
  const isStudent = !manages;
  const filter = useCallback(
    <T extends ScheduleItem>(items: T[]) =>
      isStudent && filterOn ? filterBySubscription(items, subscribed) : items,
    [isStudent, filterOn, subscribed],
  );
  return useMemo(
    () => ({ academyId, userId, design, isStudent, teaches, isLocked, onJoin, onOpen, stateOf, filter }),
    [academyId, userId, design, isStudent, teaches, isLocked, onJoin, onOpen, stateOf, filter],
  );
}

export type ScheduleCards = ReturnType<typeof useScheduleCards>;

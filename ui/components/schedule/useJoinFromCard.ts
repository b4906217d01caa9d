import { useCallback } from 'react';
import { useTranslation } from 'react-i18next';
import { useCreateClassFromRecurrence, useJoinClass } from '@/hooks/classes/useClassMutations';
import { showAlert } from '@/lib/alerts';
import { toast } from '@/lib/toast';
import { isOccurrence } from '@/utils/recurrence/merge';
import type { ScheduleItem } from '@/utils/recurrence/types';
import { getEventDate } from '@/utils/schedule/eventTimes';

/** Whether joining an item needs a subscription, from the class itself or from its rule. */
export function needsSubscription(item: ScheduleItem): boolean {
  return Boolean(isOccurrence(item) ? item.recurrence_rule.need_subscription : item.need_subscription);
}

/**
 * Joining from a card: sign-in first, then the subscription lock, then a confirmation. An
 * occurrence gets its class stored only now, when somebody joins it, and is joined at once.
 */
export function useJoinFromCard(options: {
  academyId: number | null;
  userId: number | null;
  /** Plan coverage does not exist yet: a student facing a class that needs one is refused. */
  isLocked(item: ScheduleItem): boolean;
}) {
  const { academyId, userId, isLocked } = options;
  const { t } = useTranslation(['classes', 'common']);
  const create = useCreateClassFromRecurrence(academyId);
  const join = useJoinClass();

  const joinNow = useCallback(
    async (item: ScheduleItem) => {
      let classId: number;
      if (isOccurrence(item)) {
        const start = getEventDate(item);
        if (!item.recurrence_rule_id || Number.isNaN(start.getTime())) {
          toast.error(t('classItem.errors.createFailedTitle'), t('classItem.errors.missingInfo'));
          return;
        }
        try {
          const created = await create.mutateAsync({
            ruleId: item.recurrence_rule_id,
            classDate: start.toISOString(),
          });
          classId = created.id;
        } catch (error) {
          toast.error(t('classItem.errors.createFailedTitle'), (error as Error).message);
          return;
        }
      } else classId = item.id;
      try {
        await join.mutateAsync(classId);
        toast.success(t('classItem.success.joinedTitle'), t('classItem.success.joined'));
      } catch (error) {
        toast.error(t('classItem.errors.joinFailedTitle'), (error as Error).message);
      }
    },
    [create, join, t],
  );

  return useCallback(
    (item: ScheduleItem) => {
      if (userId === null) {
        showAlert({
          title: t('classItem.alerts.loginRequired.title'),
          message: t('classItem.alerts.loginRequired.message'),
        });
        return;
      }
      if (isLocked(item)) {
        showAlert({
          title: t('classItem.alerts.subscriptionRequired.title'),
          message: t('classItem.alerts.subscriptionRequired.message'),
        });
        return;
      }
      showAlert({
        title: t('classItem.alerts.join.title'),
        message: t('classItem.alerts.join.message'),
        buttons: [
          { text: t('common:buttons.cancel'), style: 'cancel' },
          { text: t('classItem.alerts.join.confirm'), onPress: () => void joinNow(item) },
        ],
      });
    },
    [userId, isLocked, joinNow, t],
  );
}

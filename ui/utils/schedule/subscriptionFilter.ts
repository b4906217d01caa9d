import { isOccurrence } from '@/utils/recurrence/merge';
import type { ScheduleItem } from '@/utils/recurrence/types';

/** Whether a student may join the item with the subscriptions he has. */
function isOpenTo(item: ScheduleItem, subscribedRuleIds: ReadonlySet<number>): boolean {
  const needsSubscription = isOccurrence(item)
    ? item.recurrence_rule.need_subscription
    : item.need_subscription;
  if (!needsSubscription) return true;
  const ruleId = item.recurrence_rule_id;
  return ruleId !== null && ruleId !== undefined && subscribedRuleIds.has(ruleId);
}

/**
 * The schedule of a student who asked to see only the classes his subscriptions open: those that
 * need none, and those of the rules his active subscriptions cover.
 */
export function filterBySubscription<T extends ScheduleItem>(
  items: readonly T[],
  subscribedRuleIds: ReadonlySet<number>,
): T[] {
  return items.filter((item) => isOpenTo(item, subscribedRuleIds));
}

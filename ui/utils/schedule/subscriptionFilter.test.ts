import { describe, expect, it } from 'vitest';
import { expandRecurrenceRule } from '@/utils/recurrence/expand';
import type { RecurrenceRule, ScheduleItem, ScheduledClass } from '@/utils/recurrence/types';
import { filterBySubscription } from '@/utils/schedule/subscriptionFilter';

const rule = (id: number, needSubscription: boolean): RecurrenceRule => ({
  id,
  academy_id: 1,
  title: `Rule ${id}`,
  frequency: 'daily',
  interval: 1,
  start_date: '2025-01-06T12:00:00.000Z',
  need_subscription: needSubscription,
});
const occurrenceOf = (r: RecurrenceRule) =>
  expandRecurrenceRule(r, new Date('2025-01-06T00:00:00Z'), new Date('2025-01-06T23:59:59Z'))[0];
const stored = (id: number, ruleId: number | null, needSubscription?: boolean): ScheduledClass => ({
  id,
  academy_id: 1,
  recurrence_rule_id: ruleId,
  need_subscription: needSubscription,
  isJoined: true,
});

const items: ScheduleItem[] = [
  occurrenceOf(rule(1, false)),
  occurrenceOf(rule(2, true)),
  occurrenceOf(rule(3, true)),
  stored(10, 2, true),
  stored(11, 3, true),
  stored(12, null),
  stored(13, null, true),
];
const names = (list: ScheduleItem[]) =>
  list.map((item) => ('occurrenceKey' in item ? `occ ${item.recurrence_rule_id}` : `class ${item.id}`));

describe('filterBySubscription', () => {
  it.each<[string, number[], string[]]>([
    ['no subscription', [], ['occ 1', 'class 12']],
    ['a subscription to rule 2', [2], ['occ 1', 'occ 2', 'class 10', 'class 12']],
    [
      'subscriptions to rules 2 and 3',
      [2, 3],
      ['occ 1', 'occ 2', 'occ 3', 'class 10', 'class 11', 'class 12'],
    ],
  ])('with %s keeps what needs none and what is covered', (_name, subscribed, expected) => {
    expect(names(filterBySubscription(items, new Set(subscribed)))).toEqual(expected);
  });
});

import { describe, expect, it } from 'vitest';
import { expandRecurrenceRule } from '@/utils/recurrence/expand';
import { correctClassTimeForDST, isOccurrence, mergeOccurrencesWithClasses } from '@/utils/recurrence/merge';
import type { Class, RecurrenceRule, ScheduleItem } from '@/utils/recurrence/types';

// Runs in the zone the unit project runs in; the dates below are all whole UTC hours far from
// any midnight, so their local day is the same in every zone the suite is run in.
const rule: RecurrenceRule = {
  id: 4,
  academy_id: 9,
  title: 'No-Gi',
  frequency: 'weekly',
  interval: 1,
  start_date: '2025-01-06T12:00:00.000Z',
  by_day: ['MO', 'TH'],
  duration_min: 90,
  address_id: 31,
};
const window = [new Date('2025-01-06T00:00:00Z'), new Date('2025-01-19T23:59:59Z')] as const;
const occurrences = () => expandRecurrenceRule(rule, ...window);

const stored = (id: number, fields: Partial<Class>): Class => ({
  id,
  academy_id: 9,
  title: 'No-Gi',
  recurrence_rule_id: 4,
  ...fields,
});

/** "occ 2025-01-06" or "class 12 2025-01-09" for each item, in order. */
function shape(items: ScheduleItem[]): string[] {
  return items.map((item) =>
    isOccurrence(item)
      ? `occ ${item.start_date.slice(0, 10)}`
      : `class ${item.id} ${(item.actual_date ?? item.original_date ?? item.start_time ?? '').slice(0, 10)}`,
  );
}

describe('mergeOccurrencesWithClasses', () => {
  it('shows the stored class in the place of its occurrence, with the rule place and slot', () => {
    const merged = mergeOccurrencesWithClasses(occurrences(), [
      stored(12, { original_date: '2025-01-09T12:00:00.000Z' }),
    ]);
    expect(shape(merged)).toEqual([
      'occ 2025-01-06',
      'class 12 2025-01-09',
      'occ 2025-01-13',
      'occ 2025-01-16',
    ]);
    expect(merged[1]).toMatchObject({
      isJoined: true,
      _ruleAddressId: 31,
      _dstCorrectedStartDate: '2025-01-09T12:00:00.000Z',
      _dstCorrectedEndDate: '2025-01-09T13:30:00.000Z',
    });
  });

  it('shows a moved class once, on its new day, and nothing on its old one', () => {
    const merged = mergeOccurrencesWithClasses(occurrences(), [
      stored(12, {
        original_date: '2025-01-09T12:00:00.000Z',
        actual_date: '2025-01-11T15:00:00.000Z',
        status: 'moved',
      }),
    ]);
    expect(shape(merged)).toEqual([
      'occ 2025-01-06',
      'class 12 2025-01-11',
      'occ 2025-01-13',
      'occ 2025-01-16',
    ]);
    expect(merged[1]).not.toHaveProperty('_dstCorrectedStartDate');
  });

  it('keeps the rule’s own class of the day a class was moved to', () => {
    const merged = mergeOccurrencesWithClasses(occurrences(), [
      stored(12, {
        original_date: '2025-01-06T12:00:00.000Z',
        actual_date: '2025-01-09T18:00:00.000Z',
        status: 'moved',
      }),
    ]);
    expect(shape(merged)).toEqual([
      'occ 2025-01-09',
      'class 12 2025-01-09',
      'occ 2025-01-13',
      'occ 2025-01-16',
    ]);
  });

  it('lets a manual class of the same academy, minute and title (any case) replace an occurrence', () => {
    const manual = (id: number, fields: Partial<Class>) =>
      stored(id, { recurrence_rule_id: null, original_date: '2025-01-13T12:00:00.000Z', ...fields });
    const merged = mergeOccurrencesWithClasses(occurrences(), [
      manual(20, { title: 'no-gi', academy_id: 8 }),
      manual(21, { title: 'Open mat' }),
      manual(22, { original_date: '2025-01-13T12:01:00.000Z' }),
      manual(23, { title: 'NO-GI' }),
    ]);
    expect(shape(merged)).toEqual([
      'occ 2025-01-06',
      'occ 2025-01-09',
      'class 23 2025-01-13',
      'class 20 2025-01-13',
      'class 21 2025-01-13',
      'class 22 2025-01-13',
      'occ 2025-01-16',
    ]);
    expect(merged[2]).toMatchObject({ isJoined: true, _ruleAddressId: 31 });
  });

  it('collapses one rule’s items of a day into one, the stored class winning', () => {
    const twice = [...occurrences(), ...occurrences()];
    const merged = mergeOccurrencesWithClasses(twice, [
      stored(13, { start_time: '2025-01-13T12:00:00.000Z' }),
    ]);
    expect(shape(merged)).toEqual([
      'occ 2025-01-06',
      'occ 2025-01-09',
      'class 13 2025-01-13',
      'occ 2025-01-16',
    ]);
  });

  it('never drops a stored class: two classes stored for one slot both show', () => {
    const merged = mergeOccurrencesWithClasses(occurrences(), [
      stored(14, { original_date: '2025-01-16T12:00:00.000Z' }),
      stored(15, { original_date: '2025-01-16T12:00:00.000Z' }),
      stored(16, { original_date: '2025-02-20T12:00:00.000Z' }),
    ]);
    expect(shape(merged)).toEqual([
      'occ 2025-01-06',
      'occ 2025-01-09',
      'occ 2025-01-13',
      'class 14 2025-01-16',
      'class 15 2025-01-16',
      'class 16 2025-02-20',
    ]);
    expect(merged.every((item) => item.isJoined === !isOccurrence(item))).toBe(true);
  });
});

describe('correctClassTimeForDST', () => {
  it('puts the rule’s wall-clock time on the class day', () => {
    const corrected = new Date(correctClassTimeForDST('2025-07-10T05:00:00.000Z', rule));
    const start = new Date(rule.start_date);
    expect([corrected.getHours(), corrected.getMinutes()]).toEqual([start.getHours(), start.getMinutes()]);
    expect(correctClassTimeForDST('not a date', rule)).toBe('not a date');
  });
});

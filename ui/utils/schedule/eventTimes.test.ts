import { describe, expect, it } from 'vitest';
import type { Occurrence, RecurrenceRule, ScheduleItem, ScheduledClass } from '@/utils/recurrence/types';
import {
  continuationOf,
  getEffectiveEndDate,
  getEffectiveStartDate,
  getEventDate,
  getEventEndDate,
  isCrossMidnight,
  isPastEvent,
} from '@/utils/schedule/eventTimes';

const rule: RecurrenceRule = {
  id: 1,
  academy_id: 2,
  title: 'Gi',
  frequency: 'weekly',
  interval: 1,
  start_date: '2025-01-06T21:00:00.000Z',
};

const occurrence = (start: string, end: string): Occurrence => ({
  occurrenceKey: `rule_1_${start.slice(0, 10)}`,
  recurrence_rule_id: 1,
  title: 'Gi',
  start_date: start,
  end_date: end,
  duration_min: (Date.parse(end) - Date.parse(start)) / 60_000,
  academy_id: 2,
  isJoined: false,
  recurrence_rule: rule,
});

const stored = (fields: Partial<ScheduledClass>): ScheduledClass => ({
  id: 5,
  academy_id: 2,
  isJoined: true,
  ...fields,
});

const now = new Date('2025-06-01T12:00:00.000Z');
const iso = (date: Date) => date.toISOString();

describe('getEventDate and getEventEndDate', () => {
  it.each<[string, ScheduleItem, string, string]>([
    [
      'an occurrence',
      occurrence('2025-01-06T21:00:00.000Z', '2025-01-06T22:30:00.000Z'),
      '2025-01-06T21:00:00.000Z',
      '2025-01-06T22:30:00.000Z',
    ],
    [
      "a stored class in its rule's slot",
      stored({
        original_date: '2025-01-06T20:00:00.000Z',
        _dstCorrectedStartDate: '2025-01-06T21:00:00.000Z',
        _dstCorrectedEndDate: '2025-01-06T22:30:00.000Z',
      }),
      '2025-01-06T21:00:00.000Z',
      '2025-01-06T22:30:00.000Z',
    ],
    [
      'a moved class',
      stored({
        original_date: '2025-01-06T21:00:00.000Z',
        actual_date: '2025-01-08T18:00:00.000Z',
        duration_min: 90,
      }),
      '2025-01-08T18:00:00.000Z',
      '2025-01-08T19:30:00.000Z',
    ],
    [
      'a class without a length',
      stored({ original_date: '2025-01-06T21:00:00.000Z' }),
      '2025-01-06T21:00:00.000Z',
      '2025-01-06T22:00:00.000Z',
    ],
    [
      'a class that only carries its start time',
      stored({ start_time: '2025-01-07T09:00:00.000Z', duration_min: 30 }),
      '2025-01-07T09:00:00.000Z',
      '2025-01-07T09:30:00.000Z',
    ],
    ['a class with no date at all', stored({ actual_date: 'soon' }), iso(now), '2025-06-01T13:00:00.000Z'],
  ])('reads %s', (_name, item, start, end) => {
    expect(iso(getEventDate(item, now))).toBe(start);
    expect(iso(getEventEndDate(item, now))).toBe(end);
  });

  it('tells a past item by its end', () => {
    expect(isPastEvent(occurrence('2025-06-01T11:00:00.000Z', '2025-06-01T11:59:59.000Z'), now)).toBe(true);
    expect(isPastEvent(occurrence('2025-06-01T11:00:00.000Z', '2025-06-01T12:30:00.000Z'), now)).toBe(false);
  });
});

describe('classes that run past midnight', () => {
  // Paris in winter is UTC+1; on 2025-03-30 the clock skips from 02:00 to 03:00.
  const zone = 'Europe/Paris';

  it.each<[string, Occurrence, boolean, string, string, string | null, string | null]>([
    [
      'a 23:00 class of 90 minutes',
      occurrence('2025-01-06T22:00:00.000Z', '2025-01-06T23:30:00.000Z'),
      true,
      '2025-01-06T22:00:00.000Z',
      '2025-01-06T22:59:59.999Z',
      '2025-01-06T23:00:00.000Z',
      '2025-01-06T23:30:00.000Z',
    ],
    [
      'a 22:30 class of 120 minutes the night the clock goes forward',
      occurrence('2025-03-29T21:30:00.000Z', '2025-03-29T23:30:00.000Z'),
      true,
      '2025-03-29T21:30:00.000Z',
      '2025-03-29T22:59:59.999Z',
      '2025-03-29T23:00:00.000Z',
      '2025-03-29T23:30:00.000Z',
    ],
    [
      'a class that ends exactly at midnight',
      occurrence('2025-01-06T22:00:00.000Z', '2025-01-06T23:00:00.000Z'),
      false,
      '2025-01-06T22:00:00.000Z',
      '2025-01-06T23:00:00.000Z',
      null,
      null,
    ],
    [
      'a class within its day',
      occurrence('2025-01-06T18:00:00.000Z', '2025-01-06T19:30:00.000Z'),
      false,
      '2025-01-06T18:00:00.000Z',
      '2025-01-06T19:30:00.000Z',
      null,
      null,
    ],
  ])('%s', (_name, item, crosses, start, end, continuationStart, continuationEnd) => {
    expect(isCrossMidnight(item, zone, now)).toBe(crosses);
    expect(iso(getEffectiveStartDate(item, zone, now))).toBe(start);
    expect(iso(getEffectiveEndDate(item, zone, now))).toBe(end);
    if (continuationStart && continuationEnd) {
      const continuation = continuationOf(item);
      expect(iso(getEffectiveStartDate(continuation, zone, now))).toBe(continuationStart);
      expect(iso(getEffectiveEndDate(continuation, zone, now))).toBe(continuationEnd);
    }
  });

  it('reads midnight in the zone it is given', () => {
    // 23:00 in Paris is 17:00 in New York: nothing crosses there.
    const item = occurrence('2025-01-06T22:00:00.000Z', '2025-01-06T23:30:00.000Z');
    expect(isCrossMidnight(item, 'America/New_York', now)).toBe(false);
  });
});

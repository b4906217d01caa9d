import { describe, expect, it } from 'vitest';
import { classDotTone, competitionDotTone } from '@/components/schedule/monthDots';
import { courseSearchOf } from '@/components/schedule/itemLinks';
import { expandRecurrenceRule } from '@/utils/recurrence/expand';
import type { RecurrenceRule, ScheduledClass } from '@/utils/recurrence/types';

const rule = (fields: Partial<RecurrenceRule> & Record<string, unknown> = {}): RecurrenceRule => ({
  id: 4,
  academy_id: 2,
  title: 'Judo kids',
  description: 'Bring a belt',
  frequency: 'daily',
  interval: 1,
  start_date: '2025-01-06T17:00:00.000Z',
  duration_min: 90,
  ...fields,
});
const occurrence = (r: RecurrenceRule = rule()) =>
  expandRecurrenceRule(r, new Date('2025-01-08T00:00:00Z'), new Date('2025-01-08T23:59:59Z'))[0];
const stored = (fields: Partial<ScheduledClass> = {}): ScheduledClass => ({
  id: 31,
  academy_id: 2,
  original_date: '2025-01-08T17:00:00.000Z',
  isJoined: true,
  ...fields,
});

describe('courseSearchOf', () => {
  it('opens a stored class by its id and academy', () => {
    expect(courseSearchOf(stored())).toEqual({ id: '31', academyId: '2' });
  });

  it('opens an occurrence by its rule and slot, without storing anything', () => {
    expect(courseSearchOf(occurrence())).toEqual({
      recurrenceRuleId: '4',
      academyId: '2',
      date: '2025-01-08T17:00:00.000Z',
      title: 'Judo kids',
      description: 'Bring a belt',
      duration_min: '90',
      start_date: '2025-01-08T17:00:00.000Z',
      end_date: '2025-01-08T18:30:00.000Z',
    });
  });
});

describe('month dots', () => {
  it.each([
    ['a canceled stored class', stored({ status: 'canceled' }), 'canceled'],
    ['a stored class', stored(), 'stored'],
    ['an occurrence of a rule the user teaches', occurrence(rule({ professor_id: 9 })), 'teaching'],
    [
      'an occurrence of a rule the user assists',
      occurrence(rule({ assistants: [{ userId: 9 }] })),
      'teaching',
    ],
    ['an occurrence of somebody else', occurrence(rule({ professor_id: 8 })), 'open'],
  ] as const)('%s', (_name, item, tone) => {
    expect(classDotTone(item, 9)).toBe(tone);
  });

  it('greys a competition once its last day is over', () => {
    expect(competitionDotTone('2025-01-07', '2025-01-08')).toBe('competitionPast');
    expect(competitionDotTone('2025-01-08', '2025-01-08')).toBe('competition');
  });
});

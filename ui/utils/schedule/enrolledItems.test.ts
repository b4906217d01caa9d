import { describe, expect, it } from 'vitest';
import type { Class } from '@/utils/recurrence/types';
import { groupByDate, selectEnrolledItems } from '@/utils/schedule/enrolledItems';

const me = 42;
const zone = 'Europe/Paris';
// Friday 10 January 2025, 11:00 in Paris.
const now = new Date('2025-01-10T10:00:00.000Z');

const cls = (id: number, date: string, fields: Partial<Class> = {}): Class => ({
  id,
  academy_id: 1,
  original_date: date,
  ...fields,
});

const classes: Class[] = [
  cls(1, '2025-01-12T17:00:00.000Z', { is_enrolled: true, enrollment_status: 'booked' }),
  cls(2, '2025-01-11T17:00:00.000Z', { is_enrolled: true, enrollment_status: 'canceled' }),
  cls(3, '2025-01-10T08:00:00.000Z', { professor_id: me }),
  cls(4, '2025-01-10T18:00:00.000Z', { assistants: [{ userId: me }] }),
  cls(5, '2025-01-11T09:00:00.000Z', { assistants: [{ id: me }] }),
  cls(6, '2025-01-11T10:00:00.000Z', { professor_id: 7, is_enrolled: false }),
  // 00:30 on 3 January in Paris: seven days back, kept from local midnight.
  cls(7, '2025-01-02T23:30:00.000Z', { is_enrolled: true, enrollment_status: 'attended' }),
  cls(8, '2024-12-20T17:00:00.000Z', { is_enrolled: true }),
];

describe('selectEnrolledItems', () => {
  it.each([
    [0, [3, 4, 5, 1], true],
    [7, [7, 3, 4, 5, 1], true],
    [30, [8, 7, 3, 4, 5, 1], false],
  ])('with %s days of history keeps %j', (days, ids, hasPastItems) => {
    const result = selectEnrolledItems(classes, me, days, now, zone);
    expect(result.items.map((item) => item.id)).toEqual(ids);
    expect(result.items.every((item) => item.isJoined)).toBe(true);
    expect(result.hasPastItems).toBe(hasPastItems);
  });
});

describe('groupByDate', () => {
  it('makes one section per local day, titled in French, the past ones marked', () => {
    const { items } = selectEnrolledItems(classes, me, 30, now, zone);
    const sections = groupByDate(items, now, zone);
    expect(
      sections.map(({ day, title, isPast, items: list }) => [day, title, isPast, list.map((i) => i.id)]),
    ).toEqual([
      ['2024-12-20', 'Vendredi 20 décembre 2024', true, [8]],
      ['2025-01-03', 'Vendredi 3 janvier', true, [7]],
      ['2025-01-10', 'Vendredi 10 janvier', false, [3, 4]],
      ['2025-01-11', 'Samedi 11 janvier', false, [5]],
      ['2025-01-12', 'Dimanche 12 janvier', false, [1]],
    ]);
  });
});

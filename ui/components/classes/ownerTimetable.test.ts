import { describe, expect, it } from 'vitest';
import { ownerTimetable, ownerWindow } from '@/components/classes/ownerTimetable';
import type { RecurrenceRule } from '@/services/classTypes';
import type { Class } from '@/utils/recurrence/types';
import type { OwnerClassFilters } from '@/utils/schedule/ownerClasses';

const ZONE = 'Europe/Paris';
const NOW = new Date('2026-03-01T08:00:00Z');
// Mondays and Wednesdays at 19:00 Paris time from 2 March 2026, judo; Tuesdays at 12:00, yoga.
const judo: RecurrenceRule = {
  id: 1,
  academy_id: 9,
  title: 'Judo',
  frequency: 'weekly',
  interval: 1,
  start_date: '2026-03-02T18:00:00.000Z',
  by_day: ['MO', 'WE'],
  duration_min: 90,
  sport_id: 5,
};
const yoga: RecurrenceRule = {
  ...judo,
  id: 2,
  title: 'Yoga',
  start_date: '2026-03-03T11:00:00.000Z',
  by_day: ['TU'],
  sport_id: 6,
};
const moved: Class = {
  id: 40,
  academy_id: 9,
  title: 'Judo',
  recurrence_rule_id: 1,
  original_date: '2026-03-02T18:00:00.000Z',
  actual_date: '2026-03-03T18:00:00.000Z',
  status: 'moved',
};
const canceled: Class = {
  ...moved,
  id: 41,
  original_date: '2026-03-04T18:00:00.000Z',
  actual_date: null,
  status: 'canceled',
};
const base: OwnerClassFilters = {
  search: '',
  status: 'all' as const,
  startDate: '2026-03-02T00:00:00.000Z',
  endDate: '2026-03-08T00:00:00.000Z',
};

const keys = (change: Partial<OwnerClassFilters>) =>
  ownerTimetable([judo, yoga], [moved, canceled], { ...base, ...change }, 'date-asc', NOW, ZONE);

describe("the owner's timetable", () => {
  it('shows a moved class once at its new date, a stored class in its slot, and counts by status', () => {
    const { rows, counts } = keys({});
    expect(rows.map((row) => row.key)).toEqual(['rule_2_2026-03-03', 'class_40', 'class_41']);
    expect(counts).toEqual({ all: 3, normal: 1, moved: 1, canceled: 1 });
  });

  it.each([
    { case: 'a status', change: { status: 'moved' as const }, shown: ['class_40'] },
    { case: 'a search', change: { search: ' yo ' }, shown: ['rule_2_2026-03-03'] },
    {
      case: "a rule's sport, for its classes not yet stored",
      change: { sportId: 6 },
      shown: ['rule_2_2026-03-03'],
    },
    {
      case: "a rule's sport, for its stored classes",
      change: { sportId: 5 },
      shown: ['class_40', 'class_41'],
    },
    { case: 'a day range', change: { startDate: '2026-03-04', endDate: '2026-03-04' }, shown: ['class_41'] },
  ])('keeps what $case lets through', ({ change, shown }) => {
    expect(keys(change).rows.map((row) => row.key)).toEqual(shown);
  });

  it('counts over the other filters, whatever status is chosen', () => {
    expect(keys({ status: 'canceled' }).counts).toEqual(keys({}).counts);
  });

  it.each([
    { case: 'no end day', endDate: null },
    { case: 'an end day before the first', endDate: '2026-02-20' },
  ])('covers a month from the first day with $case', ({ endDate }) => {
    const window = ownerWindow({ ...base, endDate }, NOW, ZONE);
    expect([window.firstDay, window.lastDay]).toEqual(['2026-03-02', '2026-04-01']);
    expect(window.from).toBe('2026-03-01T23:00:00.000Z');
  });
});

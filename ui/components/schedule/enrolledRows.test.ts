import { describe, expect, it } from 'vitest';
import { enrolledRows, stickyHeaderAt, todayRowIndex } from '@/components/schedule/enrolledRows';
import type { ScheduledClass } from '@/utils/recurrence/types';
import type { DateSection } from '@/utils/schedule/enrolledItems';

const cls = (id: number): ScheduledClass => ({ id, academy_id: 1, isJoined: true });
const section = (day: string, ids: number[]): DateSection<ScheduledClass> => ({
  day,
  title: day,
  isPast: day < '2025-01-10',
  items: ids.map(cls),
});

const sections = [section('2025-01-08', [1, 2]), section('2025-01-11', [3]), section('2025-01-12', [4])];

/** "past", "h 2025-01-08" or "c 3". */
const shape = (rows: ReturnType<typeof enrolledRows>) =>
  rows.map((row) =>
    row.kind === 'past' ? 'past' : row.kind === 'header' ? `h ${row.section.day}` : `c ${row.item.id}`,
  );

describe('the enrolled list rows', () => {
  it('puts "Past classes" first when older classes exist, then each day and its classes', () => {
    expect(shape(enrolledRows(sections, true))).toEqual([
      'past',
      'h 2025-01-08',
      'c 1',
      'c 2',
      'h 2025-01-11',
      'c 3',
      'h 2025-01-12',
      'c 4',
    ]);
    expect(shape(enrolledRows(sections, false))[0]).toBe('h 2025-01-08');
  });

  it.each([
    [0, -1],
    [1, 1],
    [3, 1],
    [5, 4],
    [7, 6],
    [99, 6],
  ])('keeps on top, with row %i first in view, the header at %i', (index, header) => {
    expect(stickyHeaderAt(enrolledRows(sections, true), index)).toBe(header);
  });

  it.each([
    ['2025-01-08', 1],
    ['2025-01-10', 4],
    ['2025-01-12', 6],
    ['2025-01-13', -1],
  ])('on %s starts at row %i: today, else the next day with classes', (today, index) => {
    expect(todayRowIndex(enrolledRows(sections, true), today)).toBe(index);
  });
});

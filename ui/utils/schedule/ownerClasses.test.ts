import { describe, expect, it } from 'vitest';
import type { Class } from '@/utils/recurrence/types';
import {
  countClassesByStatus,
  defaultOwnerClassFilters,
  filterClasses,
  isFutureClass,
  sortClasses,
  type OwnerClassFilters,
} from '@/utils/schedule/ownerClasses';

const cls = (id: number, fields: Partial<Class>): Class => ({ id, academy_id: 1, ...fields });

// Paris is UTC+1 in January: 00:30 on the 10th is 23:30 UTC on the 9th.
const classes: Class[] = [
  cls(1, {
    title: 'Gi fondamentaux',
    original_date: '2025-01-09T23:30:00.000Z',
    recurrence_rule_id: 4,
    sport_id: 2,
  }),
  cls(2, {
    title: 'No-Gi',
    description: 'Leg locks',
    original_date: '2025-01-10T21:00:00.000Z',
    status: 'canceled',
  }),
  cls(3, {
    title: 'Élite',
    original_date: '2025-01-08T18:00:00.000Z',
    actual_date: '2025-01-12T18:00:00.000Z',
    status: 'moved',
    recurrence_rule_id: 4,
  }),
  cls(4, { title: 'Open mat', original_date: 'someday', sport_id: 3 }),
  cls(5, { title: 'enfants', start_time: '2025-01-11T09:00:00.000Z', status: null }),
];

const ids = (list: Class[]) => list.map((c) => c.id);
const all: OwnerClassFilters = { search: '', status: 'all' };

describe('filterClasses', () => {
  it.each<[string, Partial<OwnerClassFilters>, number[]]>([
    ['nothing set', {}, [1, 2, 3, 4, 5]],
    ['a search in the title, any case, trimmed', { search: '  no-GI ' }, [2]],
    ['a search in the description', { search: 'leg' }, [2]],
    ['status normal, absent counting as normal', { status: 'normal' }, [1, 4, 5]],
    ['status moved', { status: 'moved' }, [3]],
    ['a rule', { recurrenceRuleId: 4 }, [1, 3]],
    ['a sport', { sportId: 3 }, [4]],
    // Read as UTC instants, a start of "the 10th" dropped the 00:30 class of the 10th.
    ['a start day, keeping its 00:30 class', { startDate: '2025-01-10T00:00:00.000Z' }, [1, 2, 3, 5]],
    ['an end day, keeping its evening', { endDate: '2025-01-10T00:00:00.000Z' }, [1, 2]],
    ['both days, inclusive', { startDate: '2025-01-11', endDate: '2025-01-12' }, [3, 5]],
    ['a moved class by its new date', { startDate: '2025-01-12', endDate: '2025-01-12' }, [3]],
  ])('%s', (_name, filters, expected) => {
    expect(ids(filterClasses(classes, { ...all, ...filters }, 'Europe/Paris'))).toEqual(expected);
  });

  it('reads the bounds in the zone it is given', () => {
    // 23:30 UTC on the 9th is still the 9th in New York.
    const filters = { ...all, startDate: '2025-01-10T00:00:00.000Z' };
    expect(ids(filterClasses(classes, filters, 'America/New_York'))).toEqual([2, 3, 5]);
  });

  it("opens on today's local day", () => {
    expect(defaultOwnerClassFilters(new Date('2025-01-09T23:30:00.000Z'), 'Europe/Paris')).toEqual({
      search: '',
      status: 'all',
      startDate: '2025-01-10T00:00:00.000Z',
    });
  });
});

describe('sortClasses', () => {
  it.each([
    ['date-asc', [4, 1, 2, 5, 3]],
    ['date-desc', [3, 5, 2, 1, 4]],
    // French collation: "Élite" beside "enfants", not after "Open mat".
    ['title-asc', [3, 5, 1, 2, 4]],
    ['title-desc', [4, 2, 1, 5, 3]],
  ] as const)('%s', (sortBy, expected) => {
    expect(ids(sortClasses(classes, sortBy))).toEqual(expected);
  });
});

describe('counts and time', () => {
  it('counts by status, an absent or unknown status as normal or only in the total', () => {
    const unknown = cls(6, { status: 'pending' as Class['status'] });
    expect(countClassesByStatus([...classes, unknown])).toEqual({ all: 6, normal: 3, moved: 1, canceled: 1 });
  });

  it('tells future classes from past ones by their date', () => {
    const now = new Date('2025-01-10T21:00:00.000Z');
    expect(classes.filter((c) => isFutureClass(c, now)).map((c) => c.id)).toEqual([2, 3, 5]);
  });
});

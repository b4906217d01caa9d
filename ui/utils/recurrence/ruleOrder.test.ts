import { describe, expect, it } from 'vitest';
import {
  nextRuleTableSort,
  ruleProfessorName,
  sortRulesByTitle,
  sortRulesByWeekday,
  sortRulesForTable,
  type RuleTableColumn,
} from '@/utils/recurrence/ruleOrder';
import type { RecurrenceRule } from '@/utils/recurrence/types';

const rule = (id: number, fields: Partial<RecurrenceRule>): RecurrenceRule => ({
  id,
  academy_id: 1,
  title: `Rule ${id}`,
  frequency: 'weekly',
  interval: 1,
  start_date: '2025-01-06T18:00:00.000Z',
  ...fields,
});

// Times are read in Paris (UTC+1 in January): 23:30 UTC on the 5th is 00:30 on the 6th.
const zone = 'Europe/Paris';
const now = new Date('2025-06-01T00:00:00.000Z');
const rules: RecurrenceRule[] = [
  rule(1, {
    title: 'Open mat',
    by_day: '["SA"]',
    duration_min: 120,
    sport: { id: 1, name: 'JJB', slug: 'jjb' },
    professor: { id: 9, firstName: 'Zoé', lastName: 'Martin' },
    address: { name: 'Dojo B' },
  }),
  rule(2, {
    title: 'Élite',
    by_day: ['TH', 'MO'],
    start_date: '2025-01-06T19:00:00.000Z',
    sport: { id: 2, name: 'Judo', slug: 'judo' },
    professor: { id: 8, name: 'Anne Dubois' },
    until: '2025-03-01T00:00:00.000Z',
  }),
  rule(3, { title: 'enfants', by_day: ['MO'], duration_min: 45, address: { name: 'Annexe' } }),
  rule(4, { title: 'Gi', frequency: 'daily', start_date: '2025-01-05T23:30:00.000Z' }),
];
const ids = (list: RecurrenceRule[]) => list.map((r) => r.id);

describe('rule list orders', () => {
  it('orders cards by first weekday, then time of day, rules without days last', () => {
    expect(ids(sortRulesByWeekday(rules, zone))).toEqual([3, 2, 1, 4]);
  });

  it('orders cards by title as French sorts it', () => {
    expect(ids(sortRulesByTitle(rules))).toEqual([2, 3, 4, 1]);
  });

  // Ties keep the list's order both ways.
  it.each<[RuleTableColumn, number[], number[]]>([
    ['title', [2, 3, 4, 1], [1, 4, 3, 2]],
    ['sport', [3, 4, 1, 2], [2, 1, 3, 4]],
    ['recurrence', [3, 2, 1, 4], [4, 1, 2, 3]],
    ['time', [4, 1, 3, 2], [2, 1, 3, 4]],
    ['duration', [3, 2, 4, 1], [1, 2, 4, 3]],
    ['professor', [3, 4, 2, 1], [1, 2, 3, 4]],
    ['address', [2, 4, 3, 1], [1, 3, 2, 4]],
    ['status', [1, 3, 4, 2], [2, 1, 3, 4]],
  ])('sorts the table by %s', (column, ascending, descending) => {
    expect(ids(sortRulesForTable(rules, { column, direction: 'asc' }, now, zone))).toEqual(ascending);
    expect(ids(sortRulesForTable(rules, { column, direction: 'desc' }, now, zone))).toEqual(descending);
  });

  it('flips the clicked column and starts another one ascending', () => {
    expect(nextRuleTableSort({ column: 'title', direction: 'asc' }, 'title')).toEqual({
      column: 'title',
      direction: 'desc',
    });
    expect(nextRuleTableSort({ column: 'title', direction: 'desc' }, 'title').direction).toBe('asc');
    expect(nextRuleTableSort({ column: 'title', direction: 'desc' }, 'time')).toEqual({
      column: 'time',
      direction: 'asc',
    });
  });

  it('names the professor by his name, else his first and last names', () => {
    expect(rules.map(ruleProfessorName)).toEqual(['Zoé Martin', 'Anne Dubois', '', '']);
  });
});

import { describe, expect, it } from 'vitest';
import {
  classTimes,
  courseSource,
  occurrenceTimes,
  readCourseSearch,
} from '@/components/course/courseParams';
import {
  canChangeNote,
  noteSave,
  orderedStudents,
  subscriptionRefusal,
} from '@/components/course/courseRules';
import { canPickMore, enrolEach, enrolmentOrder, listChanges } from '@/components/course/memberChoice';
import { dayBounds, rowStatus } from '@/components/course/userClassRows';
import { ApiError } from '@/services/apiError';
import type { User } from '@/services/authApi';

describe('what the class detail address names', () => {
  it.each([
    { case: 'a stored class', query: { id: '12' }, kind: 'class' },
    {
      case: 'a stored class even with occurrence fields',
      query: { id: 12, recurrenceRuleId: 3 },
      kind: 'class',
    },
    {
      case: 'an occurrence with its start',
      query: { recurrenceRuleId: '3', academyId: '1', start_date: '2027-01-04T18:00:00.000Z' },
      kind: 'occurrence',
    },
    {
      case: 'an occurrence with a date only',
      query: { recurrenceRuleId: 3, academyId: 1, date: '2027-01-04T18:00:00.000Z' },
      kind: 'occurrence',
    },
    {
      case: 'an occurrence without academy',
      query: { recurrenceRuleId: 3, date: '2027-01-04' },
      kind: 'invalid',
    },
    {
      case: 'an unreadable start',
      query: { recurrenceRuleId: 3, academyId: 1, start_date: 'soon' },
      kind: 'invalid',
    },
    { case: 'a negative id', query: { id: '-4' }, kind: 'invalid' },
    { case: 'nothing', query: {}, kind: 'invalid' },
  ])('$case', ({ query, kind }) => {
    expect(courseSource(readCourseSearch(query)).kind).toBe(kind);
  });

  it('ends an occurrence at its end, else after its duration, else after an hour', () => {
    const start = '2027-01-04T18:00:00.000Z';
    const cases = [
      { search: { start_date: start, end_date: '2027-01-04T19:30:00.000Z' }, minutes: 90 },
      { search: { start_date: start, duration_min: 45 }, minutes: 45 },
      { search: { date: start }, minutes: 60 },
      // An end before the start is not believed.
      { search: { start_date: start, end_date: '2027-01-04T17:00:00.000Z', duration_min: 30 }, minutes: 30 },
    ];
    for (const { search, minutes } of cases) expect(occurrenceTimes(search)?.minutes).toBe(minutes);
  });

  it('places a moved class at its new date', () => {
    const times = classTimes({
      original_date: '2027-01-04T18:00:00Z',
      actual_date: '2027-01-05T17:00:00Z',
      duration_min: 90,
    });
    expect(times?.start.toISOString()).toBe('2027-01-05T17:00:00.000Z');
    expect(times?.end.toISOString()).toBe('2027-01-05T18:30:00.000Z');
  });
});

describe('the detail cards', () => {
  it('lists students without those who left, competitors first, then by name', () => {
    const students = [
      { id: 1, first_name: 'Zoé', last_name: 'A', enrollment_status: 'booked' },
      { id: 2, first_name: 'Ana', last_name: 'B', enrollment_status: 'canceled' },
      { id: 3, first_name: 'Marc', last_name: 'C', enrollment_status: 'attended' },
      { id: 4, first_name: 'Yann', last_name: 'D', enrollment_status: 'late' },
    ];
    expect(orderedStudents(students).map((s) => s.id)).toEqual([3, 4, 1]);
    expect(orderedStudents(students, new Set([1])).map((s) => s.id)).toEqual([1, 3, 4]);
  });

  it.each([
    { case: 'a new empty note', typed: '  ', saved: null, outcome: 'unchanged' },
    { case: 'a new note', typed: 'Bring pads', saved: null, outcome: 'save' },
    { case: 'the same text', typed: 'Bring pads ', saved: 'Bring pads', outcome: 'unchanged' },
    { case: 'a changed text', typed: 'Bring belts', saved: 'Bring pads', outcome: 'save' },
    { case: 'an emptied note', typed: '', saved: 'Bring pads', outcome: 'delete' },
    { case: 'a text past 500 characters', typed: 'x'.repeat(501), saved: null, outcome: 'too_long' },
    { case: 'exactly 500 characters', typed: 'x'.repeat(500), saved: null, outcome: 'save' },
  ])('saving $case: $outcome', ({ typed, saved, outcome }) => {
    expect(noteSave(typed, saved)).toBe(outcome);
  });

  it('lets the author, or a manager, change a note', () => {
    const note = { id: 1, notes: 'x', createdById: 7 };
    expect(canChangeNote(note, 7, false)).toBe(true);
    expect(canChangeNote(note, 8, false)).toBe(false);
    expect(canChangeNote(note, 8, true)).toBe(true);
    expect(canChangeNote(note, null, false)).toBe(false);
  });

  it.each([
    {
      case: 'the service refusal',
      error: new ApiError({ message: 'x', status: 403, code: 'subscription_required' }),
      refusal: 'code',
    },
    {
      case: 'another 403',
      error: new ApiError({ message: 'Forbidden', status: 403, code: 'forbidden' }),
      refusal: null,
    },
    {
      case: 'a message naming a subscription',
      error: new Error('Active subscription needed'),
      refusal: 'message',
    },
    {
      case: 'a full class',
      error: new ApiError({ message: 'This class is full.', status: 409 }),
      refusal: null,
    },
    { case: 'nothing', error: null, refusal: null },
  ])('a refused join: $case', ({ error, refusal }) => {
    expect(subscriptionRefusal(error)).toBe(refusal);
  });
});

const member = (id: number, firstName: string, status = 'validated'): User =>
  ({
    id,
    firstName,
    lastName: 'X',
    user_roles: [{ academy_id: 1, role: 'student', status }],
  }) as unknown as User;

describe('choosing members to enrol', () => {
  it('puts those already in first, then managed members, then by name', () => {
    const users = [member(1, 'Zoé'), member(2, 'Éric', 'owner_managed'), member(3, 'Ana'), member(4, 'Bob')];
    expect(enrolmentOrder(users, new Set([4]), 1).map((u) => u.id)).toEqual([4, 2, 3, 1]);
  });

  it.each([
    { chosen: 9, capacity: 10, more: true },
    { chosen: 10, capacity: 10, more: false },
    { chosen: 50, capacity: null, more: true },
    { chosen: 3, capacity: 0, more: true },
  ])('$chosen chosen of a capacity $capacity: more allowed $more', ({ chosen, capacity, more }) => {
    expect(canPickMore(chosen, capacity)).toBe(more);
  });

  it('tells removals from additions', () => {
    expect(listChanges(new Set([1, 2, 3]), new Set([2, 3, 4, 5]))).toEqual({ removed: [1], added: [4, 5] });
  });

  it('enrols everyone it can and counts the refusals', async () => {
    const tried: number[] = [];
    const outcome = await enrolEach([1, 2, 3], async (id) => {
      tried.push(id);
      if (id === 2) throw new Error('full');
    });
    expect(tried).toEqual([1, 2, 3]);
    expect(outcome).toEqual({ succeeded: 2, failed: 1 });
  });
});

describe("a member's class history", () => {
  it('reads a canceled class as canceled whatever the mark', () => {
    expect(rowStatus({ status: 'canceled', enrollment_status: 'attended' })).toBe('canceled');
    expect(rowStatus({ status: 'normal', enrollment_status: 'late' })).toBe('late');
    expect(rowStatus({ status: 'normal' })).toBe('booked');
  });

  it('asks for whole local days', () => {
    const { start_date, end_date } = dayBounds('2027-03-28', '2027-03-28');
    const start = new Date(start_date!);
    const end = new Date(end_date!);
    expect([start.getDate(), start.getHours(), start.getMinutes()]).toEqual([28, 0, 0]);
    expect([end.getDate(), end.getHours(), end.getMinutes()]).toEqual([28, 23, 59]);
    expect(dayBounds(null, null)).toEqual({});
  });
});

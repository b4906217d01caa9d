import { describe, expect, it } from 'vitest';
import { moveFields, moveHints } from '@/components/classes/classMove';
import type { Class } from '@/services/classTypes';

const SLOT = '2026-03-02T18:00:00.000Z';
const base: Class = { id: 1, academy_id: 1, recurrence_rule_id: 4, original_date: SLOT, status: 'normal' };
const moved: Class = { ...base, actual_date: '2026-03-04T18:00:00.000Z', status: 'moved' };
// No rule given: the reference is the stored slot as it stands.

describe('the date fields a class edit sends', () => {
  it.each([
    { case: 'an unchanged date', cls: base, edited: SLOT, sent: {} },
    { case: 'the same minute with other seconds', cls: base, edited: '2026-03-02T18:00:42.000Z', sent: {} },
    {
      case: 'a new date',
      cls: base,
      edited: '2026-03-03T17:30:00.000Z',
      sent: { actual_date: '2026-03-03T17:30:00.000Z', status: 'moved' },
    },
    { case: 'a moved class left where it was moved to', cls: moved, edited: moved.actual_date, sent: {} },
    { case: 'a moved class put back in its slot', cls: moved, edited: SLOT, sent: { status: 'normal' } },
    {
      case: 'a moved class moved again',
      cls: moved,
      edited: '2026-03-05T18:00:00.000Z',
      sent: { actual_date: '2026-03-05T18:00:00.000Z', status: 'moved' },
    },
    {
      case: 'a date written with an offset',
      cls: base,
      edited: '2026-03-03T19:00:00+01:00',
      sent: { actual_date: '2026-03-03T18:00:00.000Z', status: 'moved' },
    },
  ])('$case', ({ cls, edited, sent }) => {
    expect(moveFields(cls, edited as string)).toEqual(sent);
  });

  it('reads the slot at the rule’s wall-clock time when the class has a rule', () => {
    // The stored slot is an hour off the rule's local time (saved across a clock change).
    const rule = { start_date: new Date(2026, 0, 5, 19, 0).toISOString() };
    const slot = new Date(2026, 2, 30, 20, 0).toISOString();
    const cls: Class = {
      ...base,
      original_date: slot,
      actual_date: '2026-04-01T10:00:00.000Z',
      status: 'moved',
    };
    const ruleSlot = new Date(2026, 2, 30, 19, 0).toISOString();
    expect(moveFields(cls, ruleSlot, rule)).toEqual({ status: 'normal' });
  });
});

describe('what the class edit form shows about the date', () => {
  it.each([
    {
      case: 'untouched',
      cls: base,
      edited: SLOT,
      hints: { showReference: false, notifiesStudents: false, canEditDate: true },
    },
    {
      case: 'being moved',
      cls: base,
      edited: '2026-03-03T18:00:00.000Z',
      hints: { showReference: true, notifiesStudents: true, canEditDate: true },
    },
    {
      case: 'moved earlier, left there',
      cls: moved,
      edited: moved.actual_date,
      hints: { showReference: true, notifiesStudents: false, canEditDate: true },
    },
    {
      case: 'canceled',
      cls: { ...base, status: 'canceled' as const },
      edited: SLOT,
      hints: { showReference: false, notifiesStudents: false, canEditDate: false },
    },
  ])('$case', ({ cls, edited, hints }) => {
    expect(moveHints(cls, edited as string)).toEqual(hints);
  });
});

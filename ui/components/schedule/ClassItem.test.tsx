import { fireEvent, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { ClassItem } from '@/components/schedule/ClassItem';
import { renderWithProviders, setUpScreenTests } from '@/components/testing/render';
import type { Class } from '@/services/classTypes';
import { expandRecurrenceRule } from '@/utils/recurrence/expand';
import type { RecurrenceRule, ScheduleItem, ScheduledClass } from '@/utils/recurrence/types';
import type { EnrollmentState } from '@/utils/schedule/enrollmentState';

setUpScreenTests();

const stored = (fields: Partial<Class & ScheduledClass> = {}): ScheduleItem =>
  ({
    id: 12,
    academy_id: 1,
    title: 'Judo',
    original_date: '2030-01-07T18:00:00.000Z',
    duration_min: 60,
    isJoined: true,
    ...fields,
  }) as ScheduleItem;

const rule: RecurrenceRule = {
  id: 3,
  academy_id: 1,
  title: 'Kids',
  frequency: 'daily',
  interval: 1,
  start_date: '2030-01-01T17:00:00.000Z',
};
const occurrence = expandRecurrenceRule(
  rule,
  new Date('2030-01-07T00:00:00Z'),
  new Date('2030-01-07T23:59:59Z'),
)[0];

function draw(item: ScheduleItem, state: EnrollmentState, locked = false) {
  const onOpen = vi.fn();
  const onJoin = vi.fn();
  renderWithProviders(
    <ClassItem item={item} state={state} design="classic" locked={locked} onOpen={onOpen} onJoin={onJoin} />,
  );
  return { onOpen, onJoin };
}

describe('ClassItem', () => {
  it.each<[string, ScheduleItem, EnrollmentState, string[]]>([
    ['a canceled class', stored({ status: 'canceled' }), 'canceled', ['Canceled']],
    ['an attended class', stored(), 'enrolled_attended', ['Completed']],
    ['a past class', stored(), 'past', ['Finished']],
    ['a full class', stored({ max_capacity: 2, participants_count: 2 }), 'full', ['Full', '2 / 2']],
    ['an enrolled student', stored(), 'enrolled_as_student', ['Enrolled']],
    ['the instructor', stored(), 'enrolled_as_professor', ['Instructor']],
    ['a class to rate', stored({ need_rating: true }), 'enrolled_attended', ['Completed', 'To rate']],
    [
      'a moved class',
      stored({ status: 'moved', actual_date: '2030-01-08T18:00:00.000Z' }),
      'can_enroll',
      ['Schedule change'],
    ],
    [
      'a class held away from its rule’s place',
      stored({ address_id: 5, _ruleAddressId: 4, recurrence_rule_id: 3 }),
      'can_enroll',
      ['Location change'],
    ],
    ['a class without title', stored({ title: null }), 'can_enroll', ['Class #12']],
    ['two assistants', stored({ assistants: [{ id: 1 }, { id: 2 }] }), 'can_enroll', ['+2 assistants']],
  ])('%s shows its badges', (_name, item, state, texts) => {
    draw(item, state);
    for (const text of texts) expect(screen.getByText(text)).toBeTruthy();
  });

  it.each<[EnrollmentState, boolean]>([
    ['can_enroll', true],
    ['full', false],
    ['past', false],
    ['enrolled_as_student', false],
    ['not_authenticated', false],
  ])('in state %s offers to enroll: %s', (state, offered) => {
    draw(stored(), state);
    expect(screen.queryByTestId('class-join') !== null).toBe(offered);
  });

  it('locks the enroll button of a class needing a subscription, and still hands the tap on', () => {
    const { onJoin } = draw(occurrence, 'can_enroll', true);
    const button = screen.getByTestId('class-join');
    expect(button.textContent).toContain('lock');
    fireEvent.click(button);
    expect(onJoin).toHaveBeenCalledWith(occurrence);
  });

  it('opens the item from its title', () => {
    const { onOpen } = draw(occurrence, 'can_enroll');
    fireEvent.click(screen.getByRole('button', { name: 'Kids' }));
    expect(onOpen).toHaveBeenCalledWith(occurrence);
  });
});

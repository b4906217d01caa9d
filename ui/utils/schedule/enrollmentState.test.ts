import { describe, expect, it } from 'vitest';
import type { ProfileUser } from '@/stores/profileNormalisation';
import { expandRecurrenceRule } from '@/utils/recurrence/expand';
import type { Occurrence, RecurrenceRule, ScheduledClass } from '@/utils/recurrence/types';
import {
  getDetailPermissions,
  getEnrollmentState,
  NO_DETAIL_PERMISSIONS,
  type EnrollmentItem,
  type EnrollmentState,
} from '@/utils/schedule/enrollmentState';

const NOW = new Date('2026-12-16T10:00:00Z');
const ME = 7;

// Tomorrow's class and yesterday's, one hour each.
const FUTURE = '2026-12-17T18:00:00.000Z';
const PAST = '2026-12-15T18:00:00.000Z';

const stored = (fields: Partial<EnrollmentItem & ScheduledClass> = {}): EnrollmentItem =>
  ({
    id: 1,
    academy_id: 3,
    original_date: FUTURE,
    duration_min: 60,
    isJoined: true,
    ...fields,
  }) as EnrollmentItem;

const rule = (fields: Partial<RecurrenceRule> & { assistants?: { userId: number }[] } = {}): RecurrenceRule =>
  ({
    id: 9,
    academy_id: 3,
    title: 'Judo',
    frequency: 'daily',
    interval: 1,
    start_date: '2026-12-01T18:00:00.000Z',
    duration_min: 60,
    ...fields,
  }) as RecurrenceRule;

const occurrenceOn = (day: string, r: RecurrenceRule = rule()): Occurrence =>
  expandRecurrenceRule(r, new Date(`${day}T00:00:00Z`), new Date(`${day}T23:59:59Z`))[0];

describe('getEnrollmentState', () => {
  const cases: [string, EnrollmentItem, number | null, EnrollmentState, boolean?][] = [
    ['nobody signed in, even for a past class', stored({ original_date: PAST }), null, 'not_authenticated'],
    ['a stored class that ended', stored({ original_date: PAST, professor_id: ME }), ME, 'past'],
    [
      'the professor of a stored class',
      stored({ professor_id: ME, is_enrolled: true }),
      ME,
      'enrolled_as_professor',
    ],
    ['the professor given as a record', stored({ professor: { id: ME } }), ME, 'enrolled_as_professor'],
    ['an assistant of a stored class', stored({ assistants: [{ userId: ME }] }), ME, 'enrolled_as_assistant'],
    [
      'an enrolled student',
      stored({ is_enrolled: true, enrollment_status: 'booked' }),
      ME,
      'enrolled_as_student',
    ],
    ['a trial student', stored({ is_enrolled: true, enrollment_status: 'trial' }), ME, 'enrolled_as_student'],
    [
      'an attended student',
      stored({ is_enrolled: true, enrollment_status: 'attended' }),
      ME,
      'enrolled_attended',
    ],
    [
      'a student who came late',
      stored({ is_enrolled: true, enrollment_status: 'late' }),
      ME,
      'enrolled_attended',
    ],
    ['a student who left', stored({ is_enrolled: true, enrollment_status: 'canceled' }), ME, 'can_enroll'],
    [
      'a student who left a class canceled since',
      stored({ is_enrolled: true, enrollment_status: 'canceled', status: 'canceled' }),
      ME,
      'canceled',
    ],
    [
      'a student who left a class that filled up since',
      stored({ is_enrolled: true, enrollment_status: 'canceled', max_capacity: 2, participants_count: 2 }),
      ME,
      'full',
      true,
    ],
    [
      'an enrolled student of a canceled class',
      stored({ is_enrolled: true, status: 'canceled' }),
      ME,
      'enrolled_as_student',
    ],
    [
      'a canceled class',
      stored({ status: 'canceled', max_capacity: 1, participants_count: 1 }),
      ME,
      'canceled',
      true,
    ],
    ['a full class on the card', stored({ max_capacity: 2, participants_count: 2 }), ME, 'full', true],
    ['a full class counted by its students', stored({ max_capacity: 1, students: [{}] }), ME, 'full', true],
    [
      'a full class in the detail',
      stored({ max_capacity: 2, participants_count: 2 }),
      ME,
      'can_enroll',
      false,
    ],
    ['a class with room left', stored({ max_capacity: 3, participants_count: 2 }), ME, 'can_enroll', true],
    [
      'a class without capacity',
      stored({ max_capacity: null, participants_count: 40 }),
      ME,
      'can_enroll',
      true,
    ],
    ['a class of somebody else', stored({ professor_id: ME + 1 }), ME, 'can_enroll'],
    ['a past occurrence', occurrenceOn('2026-12-15', rule({ professor_id: ME })), ME, 'past'],
    [
      'an occurrence of the rule one teaches',
      occurrenceOn('2026-12-17', rule({ professor_id: ME })),
      ME,
      'enrolled_as_professor',
    ],
    [
      'an occurrence of the rule one assists',
      occurrenceOn('2026-12-17', rule({ assistants: [{ userId: ME }] })),
      ME,
      'enrolled_as_assistant',
    ],
    [
      'an occurrence of another rule',
      occurrenceOn('2026-12-17', rule({ professor_id: ME + 1 })),
      ME,
      'can_enroll',
    ],
    ['an occurrence for nobody', occurrenceOn('2026-12-17'), null, 'not_authenticated'],
  ];

  it.each(cases)('%s', (_name, item, userId, expected, showFull = false) => {
    expect(getEnrollmentState(item, { userId, now: NOW, showFull })).toBe(expected);
  });

  it('counts a class still running as not past', () => {
    const running = stored({ original_date: '2026-12-16T09:30:00.000Z', duration_min: 60 });
    expect(getEnrollmentState(running, { userId: ME, now: NOW })).toBe('can_enroll');
  });
});

describe('getDetailPermissions', () => {
  const user = (role: string | null, fields: Partial<ProfileUser> = {}): ProfileUser => ({
    id: ME,
    user_roles: role ? [{ academy_id: 3, role, status: 'validated' }] : [],
    ...fields,
  });
  const all = (value: boolean, attendance = value) => ({
    canEditClass: value,
    canEditTags: value,
    canAssignAssistants: value,
    canEditNotes: value,
    canMarkAttendance: attendance,
    canEditAnyNote: value,
  });
  const team = (attendance: boolean) => ({
    ...all(false),
    canEditNotes: true,
    canMarkAttendance: attendance,
  });

  const cases: [string, EnrollmentItem | null, ProfileUser | null, number | null, ReturnType<typeof all>][] =
    [
      ['nobody signed in', stored(), null, 3, NO_DETAIL_PERMISSIONS],
      ['an occurrence', occurrenceOn('2026-12-17'), user('owner'), 3, NO_DETAIL_PERMISSIONS],
      ['a class of another academy', stored({ academy_id: 4 }), user('owner'), 3, NO_DETAIL_PERMISSIONS],
      ['no current academy', stored(), user('owner'), null, NO_DETAIL_PERMISSIONS],
      ['no item', null, user('owner'), 3, NO_DETAIL_PERMISSIONS],
      ['an owner', stored(), user('owner'), 3, all(true)],
      ['a professor of the academy', stored(), user('professor'), 3, all(true)],
      ['an administrator without a role', stored(), user(null, { is_admin: true }), 3, all(true)],
      [
        'the owner of his own academy',
        stored(),
        user(null, { academy: { id: 3, owner_id: ME } }),
        3,
        all(true),
      ],
      ['a student', stored({ is_enrolled: true }), user('student'), 3, all(false)],
      [
        'the class professor, a student of the academy',
        stored({ professor_id: ME }),
        user('student'),
        3,
        team(true),
      ],
      ['an assistant of the class', stored({ assistants: [{ id: ME }] }), user('student'), 3, team(true)],
      [
        'an assistant of a canceled class',
        stored({ assistants: [{ userId: ME }], status: 'canceled' }),
        user('student'),
        3,
        team(false),
      ],
      ['an owner of a canceled class', stored({ status: 'canceled' }), user('owner'), 3, all(true, false)],
    ];

  it.each(cases)('%s', (_name, item, profile, activeAcademyId, expected) => {
    expect(getDetailPermissions(item, { user: profile, activeAcademyId })).toEqual(expected);
  });
});

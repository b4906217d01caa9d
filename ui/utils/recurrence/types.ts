/** Records of the classes feature that the recurrence engine reads and writes. */

export type Frequency = 'daily' | 'weekly' | 'monthly' | 'yearly';

export type Weekday = 'MO' | 'TU' | 'WE' | 'TH' | 'FR' | 'SA' | 'SU';

/** "normal" is also what an absent status means. */
export type OccurrenceStatus = 'normal' | 'moved' | 'canceled';

/** A class template with its recurrence, as the service returns it (dates are ISO 8601 instants). */
export interface RecurrenceRule {
  id: number;
  academy_id: number;
  title: string;
  description?: string | null;
  /** Kept as text: a rule read from the service may carry a frequency this client does not know. */
  frequency: Frequency | string;
  interval: number;
  start_date: string;
  /** A list, or the same list as JSON text; an unreadable text counts as absent. */
  by_day?: readonly string[] | string | null;
  duration_min?: number | null;
  until?: string | null;
  count?: number | null;
  address_id?: number | null;
  need_subscription?: boolean;
  sport_id?: number | null;
  sport?: { id: number; name: string; slug: string } | null;
  professor_id?: number | null;
  professor?: RuleProfessor | null;
  address?: { name?: string | null; city?: string | null } | null;
}

export interface RuleProfessor {
  id: number;
  firstName?: string | null;
  lastName?: string | null;
  name?: string | null;
}

/** One stored class, reduced to the fields the schedule computations read. */
export interface Class {
  id: number;
  academy_id: number;
  title?: string | null;
  description?: string | null;
  recurrence_rule_id?: number | null;
  original_date?: string | null;
  actual_date?: string | null;
  start_time?: string | null;
  end_time?: string | null;
  duration_min?: number | null;
  status?: OccurrenceStatus | null;
  sport_id?: number | null;
  need_subscription?: boolean | null;
  professor_id?: number | null;
  assistants?: readonly { userId?: number | null; id?: number | null }[] | null;
  /** For the signed-in user. */
  is_enrolled?: boolean | null;
  enrollment_status?: string | null;
}

/** A class that a rule schedules and nobody has stored yet; computed, never stored. */
export interface Occurrence {
  occurrenceKey: string;
  recurrence_rule_id: number;
  title: string;
  description?: string | null;
  start_date: string;
  end_date: string;
  duration_min: number;
  academy_id: number;
  isJoined: false;
  recurrence_rule: RecurrenceRule;
}

/** A stored class as the schedule shows it: always backed by the service, whoever is enrolled. */
export type ScheduledClass = Class & {
  isJoined: true;
  _ruleAddressId?: number | null;
  _dstCorrectedStartDate?: string;
  _dstCorrectedEndDate?: string;
};

export type ScheduleItem = Occurrence | ScheduledClass;

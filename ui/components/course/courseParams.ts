/**
 * The class detail's address: `id` names a stored class; an occurrence not stored yet comes with
 * its rule, academy and times, and is only stored when someone acts on it.
 */
export interface CourseSearch {
  id?: number;
  recurrenceRuleId?: number;
  academyId?: number;
  date?: string;
  title?: string;
  description?: string;
  duration_min?: number;
  start_date?: string;
  end_date?: string;
  scrollTo?: string;
}

const positive = (value: unknown) => {
  const id = Number(value);
  return value != null && value !== '' && Number.isInteger(id) && id > 0 ? id : undefined;
};

const text = (value: unknown) =>
  typeof value === 'string' && value !== '' ? value : typeof value === 'number' ? String(value) : undefined;

export function readCourseSearch(search: Record<string, unknown>): CourseSearch {
  return {
    id: positive(search.id),
    recurrenceRuleId: positive(search.recurrenceRuleId),
    academyId: positive(search.academyId),
    date: text(search.date),
    title: text(search.title),
    description: text(search.description),
    duration_min: positive(search.duration_min),
    start_date: text(search.start_date),
    end_date: text(search.end_date),
    scrollTo: text(search.scrollTo),
  };
}

export type CourseSource =
  | { kind: 'class'; classId: number }
  | { kind: 'occurrence'; ruleId: number; academyId: number; start: string }
  | { kind: 'invalid' };

const DEFAULT_MINUTES = 60;

/** What the address names; an occurrence needs its rule, its academy and a start. */
export function courseSource(search: CourseSearch): CourseSource {
  if (search.id !== undefined) return { kind: 'class', classId: search.id };
  const start = search.start_date ?? search.date;
  if (search.recurrenceRuleId !== undefined && search.academyId !== undefined && start !== undefined) {
    if (!Number.isNaN(new Date(start).getTime()))
      return { kind: 'occurrence', ruleId: search.recurrenceRuleId, academyId: search.academyId, start };
  }
  return { kind: 'invalid' };
}

/** Start and end of an occurrence before it is stored: its end, else start + duration (60 min). */
export function occurrenceTimes(search: CourseSearch): { start: Date; end: Date; minutes: number } | null {
  const startText = search.start_date ?? search.date;
  if (!startText) return null;
  const start = new Date(startText);
  if (Number.isNaN(start.getTime())) return null;
  const endGiven = search.end_date ? new Date(search.end_date) : null;
  const end =
    endGiven && !Number.isNaN(endGiven.getTime()) && endGiven > start
      ? endGiven
      : new Date(start.getTime() + (search.duration_min ?? DEFAULT_MINUTES) * 60_000);
  return { start, end, minutes: Math.round((end.getTime() - start.getTime()) / 60_000) };
}

/** Start and end of a stored class: its moved date first; its end, else start + duration. */
export function classTimes(cls: {
  start_time?: string | null;
  actual_date?: string | null;
  original_date?: string | null;
  end_time?: string | null;
  duration_min?: number | null;
}): { start: Date; end: Date } | null {
  const startText = cls.start_time ?? cls.actual_date ?? cls.original_date;
  if (!startText) return null;
  const start = new Date(startText);
  if (Number.isNaN(start.getTime())) return null;
  const endGiven = cls.end_time ? new Date(cls.end_time) : null;
  const end =
    endGiven && !Number.isNaN(endGiven.getTime()) && endGiven > start
      ? endGiven
      : new Date(start.getTime() + (cls.duration_min ?? DEFAULT_MINUTES) * 60_000);
  return { start, end };
}

import { format } from 'date-fns';
import type { Difficulty, RecurrenceRule, RecurrenceRuleBody } from '@/services/classTypes';
import type { PickedMember } from '@/stores/pickerStores';
import { readByDay, WEEKDAYS } from '@/utils/recurrence/expand';
import type { RuleDraft } from '@/utils/recurrence/rulePreview';
import { DEFAULT_RULE_DURATION_MIN } from '@/utils/recurrence/texts';
import type { Frequency, Weekday } from '@/utils/recurrence/types';

export const FREQUENCIES: readonly Frequency[] = ['daily', 'weekly', 'monthly', 'yearly'];
export type EndMode = 'until' | 'count' | 'never';
export const END_MODES: readonly EndMode[] = ['until', 'count', 'never'];
export const MAX_FORM_COUNT = 100;
const DEFAULT_INTERVAL = 1;

/** The form's fields as typed: numbers stay texts until the form is sent. */
export interface RuleFormValues {
  sportId: number | null;
  difficulty: Difficulty | null;
  title: string;
  description: string;
  requiredMaterials: string[];
  professorId: number | null;
  professorName: string;
  assistants: PickedMember[];
  addressId: number | null;
  needSubscription: boolean;
  frequency: Frequency;
  interval: string;
  /** Local "yyyy-MM-ddTHH:mm", as the date-time field holds it. */
  startDate: string;
  duration: string;
  byDay: Weekday[];
  maxCapacity: string;
  endMode: EndMode;
  /** Local "yyyy-MM-dd". */
  until: string;
  count: string;
}

export type RuleFormField = 'title' | 'startDate' | 'byDay' | 'until' | 'count';
export type RuleFormErrors = Partial<Record<RuleFormField, string>>;

export function localDateTimeText(date: Date): string {
  return format(date, "yyyy-MM-dd'T'HH:mm");
}

function personName(person: { firstName?: string | null; lastName?: string | null; name?: string | null }) {
  return person.name?.trim() || `${person.firstName ?? ''} ${person.lastName ?? ''}`.trim();
}

function endModeOf(rule: RecurrenceRule): EndMode {
  if (rule.until) return 'until';
  if (rule.count !== null && rule.count !== undefined) return 'count';
  return 'never';
}

/** A new rule starts now, weekly, 90 minutes, ending on a date; an existing one as stored. */
export function ruleFormValues(rule?: RecurrenceRule | null, now: Date = new Date()): RuleFormValues {
  if (!rule) {
    return {
      sportId: null,
      difficulty: null,
      title: '',
      description: '',
      requiredMaterials: [],
      professorId: null,
      professorName: '',
      assistants: [],
      addressId: null,
      needSubscription: false,
      frequency: 'weekly',
      interval: String(DEFAULT_INTERVAL),
      startDate: localDateTimeText(now),
      duration: String(DEFAULT_RULE_DURATION_MIN),
      byDay: [],
      maxCapacity: '',
      endMode: 'until',
      until: '',
      count: '',
    };
  }
  const start = new Date(rule.start_date);
  const until = rule.until ? new Date(rule.until) : null;
  return {
    sportId: rule.sport_id ?? null,
    difficulty: rule.difficulty ?? null,
    title: rule.title,
    description: rule.description ?? '',
    requiredMaterials: [...(rule.required_materials ?? [])],
    professorId: rule.professor_id ?? null,
    professorName: rule.professor ? personName(rule.professor) : '',
    assistants: (rule.assistants ?? []).flatMap((assistant) => {
      const userId = assistant.userId ?? assistant.id;
      return userId == null
        ? []
        : [
            {
              userId,
              firstName: assistant.firstName,
              lastName: assistant.lastName,
              profilePictureUrl: assistant.profilePictureUrl,
            },
          ];
    }),
    addressId: rule.address_id ?? null,
    needSubscription: rule.need_subscription === true,
    frequency: (FREQUENCIES as readonly string[]).includes(rule.frequency)
      ? (rule.frequency as Frequency)
      : 'weekly',
    interval: String(rule.interval ?? DEFAULT_INTERVAL),
    startDate: Number.isNaN(start.getTime()) ? '' : localDateTimeText(start),
    duration: String(rule.duration_min ?? DEFAULT_RULE_DURATION_MIN),
    byDay: readByDay(rule.by_day),
    maxCapacity: rule.max_capacity != null ? String(rule.max_capacity) : '',
    endMode: endModeOf(rule),
    until: until && !Number.isNaN(until.getTime()) ? format(until, 'yyyy-MM-dd') : '',
    count: rule.count != null ? String(rule.count) : '',
  };
}

/** A typed number, or null when the field is empty or not a whole number. */
export function readWholeNumber(text: string): number | null {
  const trimmed = text.trim();
  return /^\d+$/.test(trimmed) ? Number(trimmed) : null;
}

/** Weekday buttons keep the selection in Monday-to-Sunday order whatever order they were clicked in. */
export function toggleDay(days: readonly Weekday[], day: Weekday): Weekday[] {
  const chosen = new Set(days);
  if (chosen.has(day)) chosen.delete(day);
  else chosen.add(day);
  return WEEKDAYS.filter((weekday) => chosen.has(weekday));
}

function localInstant(text: string): Date | null {
  if (!text) return null;
  const date = new Date(text);
  return Number.isNaN(date.getTime()) ? null : date;
}

/** The end day is inclusive: its classes up to midnight still take place. */
function untilInstant(day: string): string | null {
  const date = localInstant(`${day}T23:59:59`);
  return date ? date.toISOString() : null;
}

/** Keys of `classes:form.errors.*`, per field; empty when the form may be sent. */
export function validateRuleForm(values: RuleFormValues, now: Date = new Date()): RuleFormErrors {
  const errors: RuleFormErrors = {};
  if (!values.title.trim()) errors.title = 'titleRequired';
  if (!localInstant(values.startDate)) errors.startDate = 'startDateRequired';
  if (values.frequency === 'weekly' && values.byDay.length === 0) errors.byDay = 'daysRequired';
  if (values.endMode === 'until') {
    const until = values.until ? localInstant(`${values.until}T00:00:00`) : null;
    const midnight = new Date(now.getFullYear(), now.getMonth(), now.getDate());
    if (!until) errors.until = 'untilRequired';
    else if (until.getTime() <= midnight.getTime()) errors.until = 'untilPast';
  }
  if (values.endMode === 'count') {
    const count = readWholeNumber(values.count);
    if (count === null || count < 1) errors.count = 'countMin';
    else if (count > MAX_FORM_COUNT) errors.count = 'countMax';
  }
  return errors;
}

/** The body sent on create and update. */
export function ruleFormBody(values: RuleFormValues): RecurrenceRuleBody {
  const body: RecurrenceRuleBody = {
    title: values.title.trim(),
    description: values.description.trim(),
    frequency: values.frequency,
    interval: readWholeNumber(values.interval) || DEFAULT_INTERVAL,
    start_date: localInstant(values.startDate)?.toISOString() ?? '',
    duration_min: readWholeNumber(values.duration) || DEFAULT_RULE_DURATION_MIN,
    max_capacity: readWholeNumber(values.maxCapacity),
    until: values.endMode === 'until' ? untilInstant(values.until) : null,
    count: values.endMode === 'count' ? readWholeNumber(values.count) : null,
    professor_id: values.professorId,
    address_id: values.addressId,
    required_materials: values.requiredMaterials,
    difficulty: values.difficulty,
    need_subscription: values.needSubscription,
    sport_id: values.sportId,
  };
  if (values.frequency === 'weekly') body.by_day = values.byDay;
  if (values.assistants.length > 0)
    body.assistant_ids = values.assistants.map((assistant) => assistant.userId);
  return body;
}

/** The rule the preview and the description read, as if it were already saved. */
export function ruleFormDraft(values: RuleFormValues): RuleDraft | null {
  const start = localInstant(values.startDate);
  if (!start) return null;
  const body = ruleFormBody(values);
  return {
    title: body.title,
    description: body.description,
    frequency: body.frequency,
    interval: body.interval,
    start_date: start.toISOString(),
    by_day: body.by_day ?? null,
    duration_min: body.duration_min,
    until: body.until,
    count: body.count,
  };
}

import { format } from 'date-fns';
import type { TFunction } from 'i18next';
import { formatLocaleTimeRange } from '@/utils/dateFormat';
import { readByDay } from '@/utils/recurrence/expand';
import type { RecurrenceRule, Weekday } from '@/utils/recurrence/types';

const PATTERN_FREQUENCIES = new Set(['daily', 'weekly', 'monthly', 'yearly']);
export const DEFAULT_RULE_DURATION_MIN = 90;

type RuleText = Pick<RecurrenceRule, 'frequency' | 'interval' | 'by_day'>;

function dayName(t: TFunction, day: Weekday): string {
  return t(`common:recurrence.days.${day}`);
}

/** "Mon": the day's name cut to three letters, first one capitalised. */
function shortDayName(t: TFunction, day: Weekday): string {
  const name = dayName(t, day).slice(0, 3);
  return name.charAt(0).toLocaleUpperCase() + name.slice(1);
}

function joinDays(t: TFunction, days: string[]): string {
  if (days.length <= 1) return days.join('');
  return (
    days.slice(0, -1).join(t('common:recurrence.listSeparator')) +
    t('common:recurrence.listLastSeparator') +
    days[days.length - 1]
  );
}

/**
 * "Every 2 weeks on Monday and Thursday": how often a rule repeats and, for a weekly rule, on
 * which days. Each language words it in its own catalog (French puts "Tous"/"Toutes" by the
 * unit's gender), so only the interval and the day names are filled in here.
 */
export function formatRecurrencePattern(rule: RuleText, t: TFunction): string {
  if (!PATTERN_FREQUENCIES.has(rule.frequency)) return '';
  const interval = Number(rule.interval) || 1;
  const pattern =
    interval === 1
      ? t(`common:recurrence.every.${rule.frequency}`)
      : t(`common:recurrence.every.${rule.frequency}Interval`, { interval });
  if (rule.frequency !== 'weekly') return pattern;
  const days = readByDay(rule.by_day);
  if (days.length === 0) return pattern;
  if (days.length === 1) return t('common:recurrence.onDay', { pattern, day: dayName(t, days[0]) });
  return t('common:recurrence.onDays', {
    pattern,
    days: joinDays(
      t,
      days.map((day) => dayName(t, day)),
    ),
  });
}

/** "Mon, Thu • 90 min • Until 06/30/2025": the rule's days, length and end, joined by " • ". */
export function formatRecurrenceSummary(
  rule: Pick<RecurrenceRule, 'frequency' | 'by_day' | 'duration_min' | 'until' | 'count'>,
  t: TFunction,
  language: string,
): string {
  const parts: string[] = [];
  if (rule.frequency === 'weekly') {
    const days = readByDay(rule.by_day);
    if (days.length > 0) parts.push(days.map((day) => shortDayName(t, day)).join(', '));
  }
  parts.push(`${rule.duration_min ?? DEFAULT_RULE_DURATION_MIN} min`);
  const until = rule.until ? new Date(rule.until) : null;
  if (until && !Number.isNaN(until.getTime())) {
    const date = format(until, language === 'fr' ? 'dd/MM/yyyy' : 'MM/dd/yyyy');
    parts.push(t('common:recurrence.pattern.until', { date }));
  } else if (rule.count !== null && rule.count !== undefined) {
    parts.push(t('common:recurrence.pattern.classes', { count: rule.count }));
  }
  return parts.join(' • ');
}

/** The rules table's short form: "Mon, Thu", "Daily", "Every 2 mo"… */
export function formatShortRecurrence(rule: RuleText, t: TFunction): string {
  const interval = Number(rule.interval) || 1;
  switch (rule.frequency) {
    case 'weekly':
      return readByDay(rule.by_day)
        .map((day) => shortDayName(t, day))
        .join(', ');
    case 'daily':
      return interval === 1
        ? t('common:recurrence.short.daily')
        : t('common:recurrence.short.everyXDays', { count: interval });
    case 'monthly':
      return interval === 1
        ? t('common:recurrence.short.monthly')
        : t('common:recurrence.short.everyXMonths', { count: interval });
    case 'yearly':
      return interval === 1
        ? t('common:recurrence.short.yearly')
        : t('common:recurrence.short.everyXYears', { count: interval });
    default:
      return '';
  }
}

/** Start and end of the rule's classes in the locale's short time format. */
export function formatRecurrenceTimeRange(rule: Pick<RecurrenceRule, 'start_date' | 'duration_min'>): string {
  const start = new Date(rule.start_date);
  const minutes = rule.duration_min ?? DEFAULT_RULE_DURATION_MIN;
  return formatLocaleTimeRange(start, new Date(start.getTime() + minutes * 60_000));
}

/** A rule is active until its `until` has passed; a rule without one never finishes. */
export function isRuleActive(rule: Pick<RecurrenceRule, 'until'>, now: Date = new Date()): boolean {
  if (!rule.until) return true;
  const until = new Date(rule.until).getTime();
  return Number.isNaN(until) || until > now.getTime();
}

import { syncTimeZone, wallClockAt } from '@/utils/recurrence/localTime';
import type {
  Class,
  Occurrence,
  RecurrenceRule,
  ScheduleItem,
  ScheduledClass,
} from '@/utils/recurrence/types';

export function isOccurrence(item: ScheduleItem): item is Occurrence {
  return 'occurrenceKey' in item;
}

function isMoved(cls: Class): boolean {
  return cls.status === 'moved' || Boolean(cls.actual_date);
}

function asStored(cls: Class): ScheduledClass {
  return { ...cls, isJoined: true };
}

/** A stored class shown in the slot of the occurrence it stands for. */
function inPlaceOf(cls: Class, occurrence: Occurrence): ScheduledClass {
  const stored: ScheduledClass = {
    ...cls,
    isJoined: true,
    _ruleAddressId: occurrence.recurrence_rule.address_id ?? null,
  };
  if (!isMoved(cls)) {
    stored._dstCorrectedStartDate = occurrence.start_date;
    stored._dstCorrectedEndDate = occurrence.end_date;
  }
  return stored;
}

function itemStart(item: ScheduleItem): string | null | undefined {
  return isOccurrence(item) ? item.start_date : (item.actual_date ?? item.original_date ?? item.start_time);
}

function startMs(item: ScheduleItem): number {
  const value = itemStart(item);
  const ms = value ? Date.parse(value) : NaN;
  return Number.isNaN(ms) ? Infinity : ms;
}

/** The local calendar day (a day number) of an instant's text; NaN when it cannot be read. */
function dayKeyOf(value: string | null | undefined): number {
  const ms = value ? Date.parse(value) : NaN;
  return Number.isNaN(ms) ? NaN : Math.floor(wallClockAt(ms) / 86_400_000);
}

/** The local wall-clock minute of an instant's text; NaN when it cannot be read. */
function minuteKeyOf(value: string | null | undefined): number {
  const ms = value ? Date.parse(value) : NaN;
  return Number.isNaN(ms) ? NaN : Math.floor(wallClockAt(ms) / 60_000);
}

function pushTo<K, T>(index: Map<K, T[]>, key: K, value: T) {
  const list = index.get(key);
  if (list) list.push(value);
  else index.set(key, [value]);
}

/**
 * The schedule of a window: each occurrence is shown as the stored class that stands for it when
 * there is one, stored classes no occurrence claims are added, and one rule's items of a local
 * day collapse to one, the stored class winning. Ordered by start.
 */
export function mergeOccurrencesWithClasses(occurrences: Occurrence[], classes: Class[]): ScheduleItem[] {
  syncTimeZone();
  // Several stored classes may claim one slot; each is kept, the first stands for the occurrence.
  const ruleClasses = new Map<string, Class[]>();
  const manualClasses: Class[] = [];
  const undatedRuleClasses: Class[] = [];
  for (const cls of classes) {
    if (cls.recurrence_rule_id === null || cls.recurrence_rule_id === undefined) manualClasses.push(cls);
    else if (cls.original_date)
      pushTo(ruleClasses, `${cls.recurrence_rule_id}_${dayKeyOf(cls.original_date)}`, cls);
    else undatedRuleClasses.push(cls);
  }

  const emitted: ScheduleItem[] = [];
  let unmatched = 0;
  for (const occurrence of occurrences) {
    const claimed = ruleClasses.get(`${occurrence.recurrence_rule_id}_${dayKeyOf(occurrence.start_date)}`);
    const cls = claimed?.shift();
    if (cls) emitted.push(inPlaceOf(cls, occurrence));
    else {
      emitted.push(occurrence);
      unmatched += 1;
    }
  }

  const used = new Set<Class>();
  if (unmatched > 0 && manualClasses.length > 0) {
    const byMinute = new Map<number, Class[]>();
    for (const cls of manualClasses) {
      const minute = minuteKeyOf(cls.original_date);
      if (!Number.isNaN(minute)) pushTo(byMinute, minute, cls);
    }
    for (let i = 0; i < emitted.length; i++) {
      const item = emitted[i];
      if (!isOccurrence(item)) continue;
      const candidates = byMinute.get(minuteKeyOf(item.start_date));
      if (!candidates) continue;
      const title = item.title.toLowerCase();
      const match = candidates.find(
        (cls) =>
          !used.has(cls) && cls.academy_id === item.academy_id && (cls.title ?? '').toLowerCase() === title,
      );
      if (match) {
        used.add(match);
        emitted[i] = inPlaceOf(match, item);
      }
    }
  }

  for (const cls of manualClasses) if (!used.has(cls)) emitted.push(asStored(cls));
  for (const list of ruleClasses.values()) for (const cls of list) emitted.push(asStored(cls));
  for (const cls of undatedRuleClasses) emitted.push(asStored(cls));

  // A stored class never hides another stored class, and a moved one is a different slot from the
  // rule's own class of its new day: only occurrences give way.
  const kept = new Map<string, number>();
  const result: (ScheduleItem | null)[] = [];
  for (const item of emitted) {
    const owner = isOccurrence(item)
      ? `${item.recurrence_rule_id}`
      : item.recurrence_rule_id !== null && item.recurrence_rule_id !== undefined
        ? `${item.recurrence_rule_id}`
        : `manual-${item.id}`;
    const key = `${owner}_${dayKeyOf(itemStart(item))}`;
    const at = kept.get(key);
    const earlier = at === undefined ? null : result[at];
    if (earlier === null || earlier === undefined) {
      if (isOccurrence(item) || !isMoved(item)) kept.set(key, result.length);
      result.push(item);
    } else if (isOccurrence(item)) {
      continue;
    } else if (isOccurrence(earlier) && !isMoved(item)) {
      result[at as number] = null;
      kept.set(key, result.length);
      result.push(item);
    } else {
      result.push(item);
    }
  }

  const merged = result.filter((item): item is ScheduleItem => item !== null);
  const starts = new Map<ScheduleItem, number>();
  for (const item of merged) starts.set(item, startMs(item));
  return merged.sort((a, b) => (starts.get(a) as number) - (starts.get(b) as number));
}

/**
 * The date of a stored class of `rule` at the rule's wall-clock time of day, so that a class keeps
 * its local time on both sides of a daylight-saving change.
 */
export function correctClassTimeForDST(date: string, rule: Pick<RecurrenceRule, 'start_date'>): string {
  const corrected = new Date(date);
  const start = new Date(rule.start_date);
  if (Number.isNaN(corrected.getTime()) || Number.isNaN(start.getTime())) return date;
  corrected.setHours(start.getHours(), start.getMinutes(), start.getSeconds(), 0);
  return corrected.toISOString();
}

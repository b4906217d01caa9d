import { afterEach, describe, expect, it } from 'vitest';
import { isOccurrence } from '@/utils/recurrence/merge';
import type { Class, RecurrenceRule } from '@/utils/recurrence/types';
import { isContinuation } from '@/utils/schedule/eventTimes';
import {
  selectDayItems,
  selectMonthDays,
  selectWeekDays,
  type ScheduleDay,
} from '@/utils/schedule/selection';
import { getScheduleWindow } from '@/utils/schedule/windows';
import { dayNumberOf, instantIn } from '@/utils/schedule/zoneTime';

// The expansion reads the device's zone: each case runs in the academy's zone.
const originalZone = process.env.TZ;
afterEach(() => {
  process.env.TZ = originalZone;
});

/** The instant of a local wall-clock time ("yyyy-MM-dd", "HH:mm") in `zone`. */
function localInstant(day: string, time: string, zone: string): string {
  const [hours, minutes] = time.split(':').map(Number);
  return new Date(
    instantIn(dayNumberOf(day) * 86_400_000 + (hours * 60 + minutes) * 60_000, zone),
  ).toISOString();
}

type View = 'day' | 'week' | 'month';

/**
 * A daily rule at `time` with its class of `day` stored, `day` being the first or last day a view
 * shows: read by UTC days, a 00:30 class in Paris or a 23:00 class in New York fell outside its
 * window and showed as an occurrence, or in the neighbouring view as well.
 */
describe.each(['Europe/Paris', 'America/New_York'])('the windows of %s', (zone) => {
  const cases: [View, string, string, string][] = [
    ['day', '2025-01-08', '00:30', '2025-01-08'],
    ['day', '2025-01-08', '23:00', '2025-01-08'],
    ['week', '2025-01-08', '00:30', '2025-01-06'],
    ['week', '2025-01-08', '23:00', '2025-01-12'],
    ['month', '2025-02-14', '00:30', '2025-01-27'],
    ['month', '2025-02-14', '23:00', '2025-03-02'],
    // Across the spring change: New York on 9 March, Paris on 30 March.
    ['week', '2025-03-05', '23:00', '2025-03-09'],
    ['week', '2025-03-26', '00:30', '2025-03-24'],
    ['month', '2025-03-14', '23:00', '2025-03-30'],
  ];

  it.each(cases)('the %s of %s shows the %s class of %s once, on its day', (view, anchor, time, day) => {
    process.env.TZ = zone;
    const window = getScheduleWindow(view, anchor, zone)!;
    const rule: RecurrenceRule = {
      id: 1,
      academy_id: 1,
      title: 'Late judo',
      frequency: 'daily',
      interval: 1,
      start_date: localInstant('2024-12-01', time, zone),
      duration_min: 60,
    };
    const stored: Class = {
      id: 70,
      academy_id: 1,
      title: 'Late judo',
      recurrence_rule_id: 1,
      original_date: localInstant(day, time, zone),
      duration_min: 60,
    };
    // The service answers the classes whose date lies within the window's instants.
    const read = [stored].filter(
      (cls) => cls.original_date! >= window.from && cls.original_date! <= window.to,
    );
    const days: ScheduleDay[] =
      view === 'day'
        ? [{ day: anchor, items: selectDayItems(window, read, [rule]) }]
        : (view === 'week' ? selectWeekDays : selectMonthDays)(window, read, [rule]);

    for (const shown of days) {
      const own = shown.items.filter((item) => !isContinuation(item));
      // One class a day, the stored one on its own day and an occurrence on every other.
      expect(own, shown.day).toHaveLength(1);
      expect(isOccurrence(own[0]), shown.day).toBe(shown.day !== day);
    }
    expect(days.some((shown) => shown.day === day)).toBe(true);
  });
});

import { describe, expect, it } from 'vitest';
import { dayNumberOf, dayTextOf, instantIn, isTimeZone, wallClockIn } from '@/utils/schedule/zoneTime';

describe('wall clocks of a zone', () => {
  // The rules the recurrence engine follows: a skipped time takes the offset before the change,
  // a doubled one is the first of the two.
  it.each([
    ['Europe/Paris', '2025-01-15T18:00:00', '2025-01-15T17:00:00.000Z'],
    ['Europe/Paris', '2025-03-30T02:30:00', '2025-03-30T01:30:00.000Z'],
    ['Europe/Paris', '2025-10-26T02:30:00', '2025-10-26T00:30:00.000Z'],
    ['America/New_York', '2025-03-09T02:30:00', '2025-03-09T07:30:00.000Z'],
    ['America/New_York', '2025-11-02T01:30:00', '2025-11-02T05:30:00.000Z'],
    ['America/New_York', '2025-11-02T00:00:00.500', '2025-11-02T04:00:00.500Z'],
  ])('reads %s %s as %s', (timeZone, wallClock, instant) => {
    const ms = instantIn(Date.parse(`${wallClock}Z`), timeZone);
    expect(new Date(ms).toISOString()).toBe(instant);
  });

  it('gives back the wall clock of an instant', () => {
    expect(new Date(wallClockIn(Date.parse('2025-03-30T01:30:00Z'), 'Europe/Paris')).toISOString()).toBe(
      '2025-03-30T03:30:00.000Z',
    );
  });

  // Days with a change are read from Intl instant by instant; the others from one offset per day.
  // Every quarter of an hour around changes of an hour, half an hour, a whole skipped day and a
  // zone three quarters off the hour, against Intl read directly.
  it.each([
    ['Europe/Paris', '2025-03-29T00:00:00Z'],
    ['America/New_York', '2025-11-01T12:00:00Z'],
    ['Australia/Lord_Howe', '2025-04-05T00:00:00Z'],
    ['Pacific/Apia', '2011-12-29T00:00:00Z'],
    ['Asia/Kathmandu', '2025-06-01T00:00:00Z'],
  ])('agrees with Intl around the changes of %s', (timeZone, from) => {
    const direct = new Intl.DateTimeFormat('en-US', {
      timeZone,
      hourCycle: 'h23',
      year: 'numeric',
      month: 'numeric',
      day: 'numeric',
      hour: 'numeric',
      minute: 'numeric',
      second: 'numeric',
    });
    const read = (ms: number) => {
      const f = Object.fromEntries(direct.formatToParts(ms).map((p) => [p.type, Number(p.value)]));
      return Date.UTC(f.year, f.month - 1, f.day, f.hour, f.minute, f.second);
    };
    const start = Date.parse(from);
    const mismatches: string[] = [];
    for (let ms = start; ms < start + 3 * 86_400_000; ms += 15 * 60_000) {
      for (const at of [ms, ms + 59_999]) {
        if (wallClockIn(at, timeZone) !== read(Math.floor(at / 1000) * 1000))
          mismatches.push(new Date(at).toISOString());
      }
    }
    expect(mismatches).toEqual([]);
  });

  it('knows the zones the platform knows', () => {
    expect([isTimeZone('Europe/Paris'), isTimeZone('Mars/Olympus')]).toEqual([true, false]);
  });

  it.each([
    ['2025-03-30', '2025-03-30'],
    ['2024-02-29T00:00:00.000Z', '2024-02-29'],
    ['2025-02-29', null],
    ['2025-13-01', null],
    ['30/03/2025', null],
  ])('reads the day of %s', (text, day) => {
    const number = dayNumberOf(text);
    expect(Number.isNaN(number) ? null : dayTextOf(number)).toBe(day);
  });
});

import { describe, expect, it } from 'vitest';
import {
  afterSend,
  cooldownLeft,
  counterFor,
  formatCountdown,
  limitReached,
  parseCounters,
} from '@/utils/emailVerificationLimits';

const T0 = Date.parse('2026-12-15T10:00:00.000Z');
const HOUR = 3_600_000;

describe('e-mail verification resend limits', () => {
  it('counts three sends a day, 15 minutes apart, and starts again a day after the reset date', () => {
    let counter = counterFor({}, 'a@b.fr', T0);
    expect(counter.sendCount).toBe(0);
    expect(cooldownLeft(counter, T0)).toBe(0);

    counter = afterSend(counter, T0);
    expect(cooldownLeft(counter, T0 + 60_000)).toBe(14 * 60_000);
    expect(cooldownLeft(counter, T0 + 15 * 60_000)).toBe(0);

    counter = afterSend(afterSend(counter, T0 + HOUR), T0 + 2 * HOUR);
    expect(limitReached(counter)).toBe(true);

    const stored = { 'a@b.fr': counter };
    expect(limitReached(counterFor(stored, 'a@b.fr', T0 + 23 * HOUR))).toBe(true);
    const nextDay = counterFor(stored, 'a@b.fr', T0 + 24 * HOUR);
    expect(nextDay.sendCount).toBe(0);
    expect(nextDay.lastSendTime).toBe(T0 + 2 * HOUR);
  });

  it.each([
    ['nothing stored', null],
    ['not JSON', '{oops'],
    ['a list', '[1,2]'],
    ['an entry of the wrong shape', '{"a@b.fr":{"sendCount":"3"}}'],
  ])('reads %s as no sends', (_name, text) => {
    expect(counterFor(parseCounters(text), 'a@b.fr', T0).sendCount).toBe(0);
  });

  it.each([
    [900_000, '15:00'],
    [61_000, '1:01'],
    [9_001, '0:10'],
    [0, '0:00'],
  ])('shows %i ms as %s', (ms, text) => {
    expect(formatCountdown(ms)).toBe(text);
  });
});

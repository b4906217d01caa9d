import { describe, expect, it } from 'vitest';
import { effectiveViewMode } from '@/components/schedule/viewMode';

describe('effectiveViewMode', () => {
  it.each([
    ['a chosen month stays, for a teacher too', 'month', true, true, 'month'],
    ['a chosen day stays for a teacher', 'day', true, true, 'day'],
    ['a teacher who never chose gets the week', 'day', false, true, 'week'],
    ['a student who never chose gets the stored default', 'day', false, false, 'day'],
    ['a student who chose the week keeps it', 'week', true, false, 'week'],
  ] as const)('%s', (_name, homeViewMode, hasSetHomeViewMode, teaches, expected) => {
    expect(effectiveViewMode({ homeViewMode, hasSetHomeViewMode, teaches })).toBe(expected);
  });
});

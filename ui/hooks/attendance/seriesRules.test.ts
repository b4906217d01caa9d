import { describe, expect, it } from 'vitest';
import { retrySeries, seriesParamsComplete } from '@/hooks/attendance/useAttendanceQueries';
import { ApiError } from '@/services/apiError';
import type { TimeseriesParams } from '@/services/attendanceTypes';

describe('series queries', () => {
  it.each<[TimeseriesParams, 'weekly' | 'monthly', boolean]>([
    [{ period: 'year', year: 2026 }, 'weekly', true],
    [{ period: 'year' }, 'monthly', false],
    [{ period: 'month', year: 2026, month: 3 }, 'weekly', true],
    [{ period: 'month', year: 2026 }, 'weekly', false],
    // A monthly series of one month means nothing.
    [{ period: 'month', year: 2026, month: 3 }, 'monthly', false],
    [{ period: 'custom', startDate: '2026-01-01', endDate: '2026-02-01' }, 'monthly', true],
    [{ period: 'custom', startDate: '2026-01-01' }, 'weekly', false],
  ])('%j asked as %s is complete: %s', (params, kind, complete) => {
    expect(seriesParamsComplete(params, kind)).toBe(complete);
  });

  it.each([
    [401, 0, false],
    [403, 0, false],
    [404, 0, false],
    [500, 0, true],
    [500, 2, true],
    [500, 3, false],
  ])('status %i after %i failures is retried: %s', (status, failures, retried) => {
    expect(retrySeries(failures, new ApiError({ message: 'x', status }))).toBe(retried);
  });
});

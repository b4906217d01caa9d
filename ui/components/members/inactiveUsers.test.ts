import { enUS } from 'date-fns/locale/en-US';
import { fr } from 'date-fns/locale/fr';
import { describe, expect, it } from 'vitest';
import {
  lastAttendedText,
  nextInactivePage,
  readInactivePage,
  type InactiveUsersPage,
} from '@/components/members/inactiveUsers';

const page = (p: number, perPage: number, total: number): InactiveUsersPage => ({
  data: [],
  pagination: { page: p, per_page: perPage, total },
});

describe('inactive members list', () => {
  it.each([
    ['first of several', page(1, 20, 45), 2],
    ['middle', page(2, 20, 45), 3],
    ['last, partly filled', page(3, 20, 45), undefined],
    ['exactly full', page(2, 20, 40), undefined],
    ['empty', page(1, 20, 0), undefined],
  ])('asks for the next page only while entries remain (%s)', (_, last, next) => {
    expect(nextInactivePage(last)).toBe(next);
  });

  it('reads a page, falling back to the request when the service leaves figures out', () => {
    const entry = {
      user: { id: 4, first_name: 'Ana', last_name: 'Lima', email: null },
      last_attended_at: null,
    };
    expect(
      readInactivePage({ data: [entry], pagination: { page: 2, per_page: 20, total: 21 } }, 2, 20),
    ).toEqual({
      data: [entry],
      pagination: { page: 2, per_page: 20, total: 21 },
    });
    expect(readInactivePage({ data: [entry] }, 3, 10)).toEqual({
      data: [entry],
      pagination: { page: 3, per_page: 10, total: 1 },
    });
    expect(readInactivePage(null, 1, 20)).toEqual({
      data: [],
      pagination: { page: 1, per_page: 20, total: 0 },
    });
  });

  it.each([null, undefined, '', 'not a date', '2026-13-45'])('shows never for %j', (value) => {
    expect(lastAttendedText(value, enUS)).toBeNull();
  });

  it('tells the last attendance relative to now, in the given language', () => {
    const tenDaysAgo = new Date(Date.now() - 10 * 86_400_000).toISOString();
    expect(lastAttendedText(tenDaysAgo, enUS)).toBe('10 days ago');
    expect(lastAttendedText(tenDaysAgo, fr)).toBe('il y a 10 jours');
  });
});

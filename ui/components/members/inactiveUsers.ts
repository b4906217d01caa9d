import { formatDistanceToNow, isValid, parseISO, type Locale } from 'date-fns';

/** The periods an owner can choose, in days; the list opens on 30. */
export const INACTIVE_DAY_CHOICES = [7, 14, 30, 60, 90] as const;
export const DEFAULT_INACTIVE_DAYS = 30;
export const INACTIVE_PAGE_SIZE = 20;

export interface InactiveUser {
  user: { id: number; first_name: string; last_name: string; email: string | null };
  /** Null until the member has attended a class. */
  last_attended_at: string | null;
}

export interface InactiveUsersPage {
  data: InactiveUser[];
  pagination: { page: number; per_page: number; total: number };
}

function whole(value: unknown, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : fallback;
}

/** One page of the list as the service sends it; missing figures fall back to the request's. */
export function readInactivePage(body: unknown, page: number, perPage: number): InactiveUsersPage {
  const raw = (body && typeof body === 'object' ? body : {}) as {
    data?: unknown;
    pagination?: Record<string, unknown>;
  };
  const data = Array.isArray(raw.data) ? (raw.data as InactiveUser[]) : [];
  const pagination = raw.pagination ?? {};
  return {
    data,
    pagination: {
      page: whole(pagination.page, page),
      per_page: whole(pagination.per_page, perPage),
      total: whole(pagination.total, data.length),
    },
  };
}

/** The next page while the pages read so far hold fewer entries than the total. */
export function nextInactivePage(last: InactiveUsersPage): number | undefined {
  const { page, per_page, total } = last.pagination;
  return page * per_page < total ? page + 1 : undefined;
}

/** "3 days ago" in the given locale; null when the member never attended or the date is unreadable. */
export function lastAttendedText(value: string | null | undefined, locale: Locale): string | null {
  if (!value) return null;
  const date = parseISO(value);
  return isValid(date) ? formatDistanceToNow(date, { addSuffix: true, locale }) : null;
}

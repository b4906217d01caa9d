/** The status chips of a member's class history, "all" first. */
export const USER_CLASS_FILTERS = [
  'all',
  'attended',
  'absent',
  'excused',
  'late',
  'booked',
  'trial',
  'canceled',
] as const;
export type UserClassFilter = (typeof USER_CLASS_FILTERS)[number];

/** The colour of a row's status badge. */
export function statusColor(status: string | null | undefined): string {
  switch (status) {
    case 'attended':
      return 'green';
    case 'absent':
    case 'canceled':
      return 'red';
    case 'late':
      return 'orange';
    case 'excused':
      return 'blue';
    case 'trial':
      return 'indigo';
    default:
      return 'gray';
  }
}

/** A row's status: a canceled class reads canceled whatever the member's own mark. */
export function rowStatus(cls: { status?: string | null; enrollment_status?: string | null }): string {
  return cls.status === 'canceled' ? 'canceled' : (cls.enrollment_status ?? 'booked');
}

/** The local day `yyyy-mm-dd` as the instants bounding it, for the service's window. */
export function dayBounds(
  from: string | null,
  to: string | null,
): { start_date?: string; end_date?: string } {
  const bounds: { start_date?: string; end_date?: string } = {};
  const local = (day: string, end: boolean) => {
    const [y, m, d] = day.split('-').map(Number);
    if (!y || !m || !d) return undefined;
    const at = end ? new Date(y, m - 1, d, 23, 59, 59, 999) : new Date(y, m - 1, d, 0, 0, 0, 0);
    return Number.isNaN(at.getTime()) ? undefined : at.toISOString();
  };
  if (from) bounds.start_date = local(from, false);
  if (to) bounds.end_date = local(to, true);
  return bounds;
}

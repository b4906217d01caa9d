import type { ScheduledClass } from '@/utils/recurrence/types';
import type { DateSection } from '@/utils/schedule/enrolledItems';

/** One row of the enrolled list: the "Past classes" row, a day's header, or a class. */
export type EnrolledRow =
  | { kind: 'past' }
  | { kind: 'header'; section: DateSection<ScheduledClass> }
  | { kind: 'item'; day: string; item: ScheduledClass };

export const PAST_ROW_HEIGHT = 40;
export const HEADER_ROW_HEIGHT = 36;

/** The sections laid out as rows, the "Past classes" row first when older classes exist. */
export function enrolledRows(
  sections: readonly DateSection<ScheduledClass>[],
  hasPastItems: boolean,
): EnrolledRow[] {
  const rows: EnrolledRow[] = hasPastItems ? [{ kind: 'past' }] : [];
  for (const section of sections) {
    rows.push({ kind: 'header', section });
    for (const item of section.items) rows.push({ kind: 'item', day: section.day, item });
  }
  return rows;
}

/** The header that stays on top while the row at `index` is the first in view. */
export function stickyHeaderAt(rows: readonly EnrolledRow[], index: number): number {
  for (let i = Math.min(index, rows.length - 1); i >= 0; i--) if (rows[i].kind === 'header') return i;
  return -1;
}

/** Where the list starts and where the today button goes: today's header, else the next day's. */
export function todayRowIndex(rows: readonly EnrolledRow[], today: string): number {
  return rows.findIndex((row) => row.kind === 'header' && row.section.day >= today);
}

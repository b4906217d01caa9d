import type { ProgressItem } from '@/services/graduationPathsApi';

/** The percentage shown for one criterion: the service's, else value / threshold. */
export function criterionPercent(item: ProgressItem): number {
  if (typeof item.percentage === 'number') return item.percentage;
  return item.threshold > 0 ? (item.value / item.threshold) * 100 : 0;
}

/**
 * Shown as qualified when every criterion the service measured reached 100 %; a progress
 * without criteria, or without the service's percentages, is not.
 */
export function isQualified(items: ProgressItem[]): boolean {
  return (
    items.length > 0 && items.every((item) => typeof item.percentage === 'number' && item.percentage >= 100)
  );
}

/** "{{years}} year(s) {{months}} months", "{{months}} months", "{{days}} day(s)" or "-". */
export function durationParts(days: number): {
  key: 'none' | 'yearsMonths' | 'months' | 'days';
  years: number;
  months: number;
  days: number;
} {
  if (days <= 0) return { key: 'none', years: 0, months: 0, days: 0 };
  const whole = Math.floor(days);
  const years = Math.floor(whole / 365);
  const months = Math.floor((whole % 365) / 30);
  if (years > 0) return { key: 'yearsMonths', years, months, days: whole };
  if (months > 0) return { key: 'months', years, months, days: whole };
  return { key: 'days', years, months, days: whole };
}

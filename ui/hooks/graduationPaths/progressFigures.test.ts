import { describe, expect, it } from 'vitest';
import type { ProgressItem } from '@/services/graduationPathsApi';
import { criterionPercent, durationParts, isQualified } from './progressFigures';

const item = (over: Partial<ProgressItem>): ProgressItem => ({
  type: 'classes_attended',
  value: 0,
  threshold: 10,
  ...over,
});

describe('criterion percentage and qualification', () => {
  it.each([
    {
      name: 'the service figure wins',
      items: [item({ value: 3, percentage: 50 })],
      percents: [50],
      qualified: false,
    },
    {
      name: 'value over threshold without a figure',
      items: [item({ value: 12 })],
      percents: [120],
      qualified: false,
    },
    {
      name: '120 % sent is met',
      items: [item({ value: 12, percentage: 120 }), item({ percentage: 100 })],
      percents: [120, 100],
      qualified: true,
    },
    {
      name: 'one criterion short',
      items: [item({ percentage: 120 }), item({ percentage: 99.9 })],
      percents: [120, 99.9],
      qualified: false,
    },
    {
      name: 'a zero threshold reads 0',
      items: [item({ value: 4, threshold: 0 })],
      percents: [0],
      qualified: false,
    },
    { name: 'no criteria is never qualified', items: [], percents: [], qualified: false },
  ])('$name', ({ items, percents, qualified }) => {
    expect(items.map(criterionPercent)).toEqual(percents);
    expect(isQualified(items)).toBe(qualified);
  });
});

describe('duration text parts', () => {
  it.each([
    { days: 0, key: 'none' },
    { days: -3, key: 'none' },
    { days: 400, key: 'yearsMonths', years: 1, months: 1 },
    { days: 45, key: 'months', months: 1 },
    { days: 20, key: 'days' },
    { days: 730.6, key: 'yearsMonths', years: 2, months: 0 },
  ])('$days days', ({ days, key, years, months }) => {
    const parts = durationParts(days);
    expect(parts.key).toBe(key);
    if (years !== undefined) expect(parts.years).toBe(years);
    if (months !== undefined) expect(parts.months).toBe(months);
  });
});

import { describe, expect, it } from 'vitest';
import { licenseNumberProblem } from './licenseRules';

describe('a licence number as the member types it', () => {
  it.each([
    ['cfjjb', '0123456789', null],
    ['CFJJB', '12a', 'validation.cfjjbDigitsOnly'],
    ['cfjjb', '12 34', 'validation.cfjjbDigitsOnly'],
    ['cfjjb', '', 'validation.primaryIdentifierRequired'],
    ['cfjjb', '7'.repeat(128), null],
    ['cfjjb', '7'.repeat(129), 'validation.maxLength'],
    ['ibjjf', 'BR-2024 / 17a', null],
    ['ibjjf', 'x'.repeat(129), 'validation.maxLength'],
  ])('%s "%s" -> %s', (slug, number, problem) => {
    expect(licenseNumberProblem(slug, number)).toBe(problem);
  });
});

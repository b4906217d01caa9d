import { describe, expect, it } from 'vitest';
import {
  compareVersions,
  extractSemanticVersion,
  isVersionGreaterOrEqual,
  isVersionLessThan,
  parseVersion,
} from '@/utils/version';

describe('version texts', () => {
  it.each([
    ['1.0.9.40', '1.0.9'],
    ['2', '2.0.0'],
    ['1.x.3', '1.0.3'],
    ['', '0.0.0'],
    [' 3.10.1 ', '3.10.1'],
  ])('%s reads as %s', (text, semantic) => {
    expect(extractSemanticVersion(text)).toBe(semantic);
  });

  it('reads missing parts as 0', () => {
    expect(parseVersion(undefined)).toEqual({ major: 0, minor: 0, patch: 0 });
  });

  it.each([
    ['1.0.9', '1.1.0', -1],
    ['1.0.9', '1.0.9', 0],
    ['1.0.9.40', '1.0.9', 0],
    ['1.10.0', '1.9.9', 1],
    ['2.0.0', '10.0.0', -1],
  ] as const)('compare %s with %s → %d', (a, b, expected) => {
    expect(compareVersions(a, b)).toBe(expected);
    expect(isVersionLessThan(a, b)).toBe(expected === -1);
    expect(isVersionGreaterOrEqual(a, b)).toBe(expected >= 0);
  });
});

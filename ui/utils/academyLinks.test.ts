import { describe, expect, it } from 'vitest';
import { isValidLink, normalizeFacebook, normalizeInstagram, normalizeWebsite } from '@/utils/academyLinks';

describe('academy link normalisation', () => {
  it.each([
    ['website without scheme', normalizeWebsite, ' example.com ', 'https://example.com'],
    ['website with scheme in capitals', normalizeWebsite, 'HTTP://example.com', 'HTTP://example.com'],
    ['empty website', normalizeWebsite, '   ', ''],
    ['instagram handle with @', normalizeInstagram, '@my_dojo', 'https://www.instagram.com/my_dojo'],
    ['instagram bare handle', normalizeInstagram, 'my_dojo', 'https://www.instagram.com/my_dojo'],
    ['instagram full address', normalizeInstagram, 'https://instagram.com/x', 'https://instagram.com/x'],
    ['facebook with a dot', normalizeFacebook, 'facebook.com/mydojo', 'https://facebook.com/mydojo'],
    ['facebook handle', normalizeFacebook, '@mydojo', 'https://www.facebook.com/mydojo'],
  ])('%s', (_name, normalize, input, expected) => {
    expect(normalize(input)).toBe(expected);
  });

  it.each([
    ['https://example.com', true],
    ['http://a.b/c?d', true],
    ['https://', false],
    ['ftp://example.com', false],
    ['https://exa mple.com', false],
  ])('%s is valid: %s', (link, valid) => {
    expect(isValidLink(link)).toBe(valid);
  });
});

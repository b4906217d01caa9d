import { describe, expect, it } from 'vitest';
import { fontAddress, markedFonts } from '@/lib/prepaint/fonts';

const FILES = [
  'assets/index-AbCd1234.js',
  'assets/lexend-latin-400-normal-CwRJVcUA.woff2',
  'assets/material-icons-latin-400-normal-kAwBdRge.woff2',
];

describe('the fonts an early screen asks for', () => {
  it.each([
    ['the icon class alone', '<span class="material-icons">add</span>', true],
    ['the icon class among others', '<span class="big material-icons x">add</span>', true],
    ['another class that starts alike', '<span class="material-icons-outlined">add</span>', false],
    ['the class name in a text', '<p>material-icons</p>', false],
    ['no marked class', '<p class="mantine-Text-root">Hello</p>', false],
  ])('knows the icon face from %s', (_, markup, icons) => {
    expect(markedFonts(markup, FILES)).toEqual(
      icons ? ['/assets/material-icons-latin-400-normal-kAwBdRge.woff2'] : [],
    );
  });

  it('stops the build when a face has no file', () => {
    expect(fontAddress(FILES, 'lexend-latin-400-normal')).toBe(
      '/assets/lexend-latin-400-normal-CwRJVcUA.woff2',
    );
    expect(() => fontAddress(FILES, 'lexend-latin-600-normal')).toThrow(/lexend-latin-600-normal/);
  });
});

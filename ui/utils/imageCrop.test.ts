import { describe, expect, it } from 'vitest';
import { heightForWidth, roundCropRect } from '@/utils/imageCrop';

describe('crop rectangle in whole pixels', () => {
  it.each([
    [
      'fractions rounded',
      { x: 10.4, y: 20.5, width: 99.5, height: 100.49 },
      undefined,
      { x: 10, y: 21, width: 100, height: 100 },
    ],
    [
      'already whole',
      { x: 0, y: 0, width: 300, height: 300 },
      undefined,
      { x: 0, y: 0, width: 300, height: 300 },
    ],
    ['never empty', { x: 3, y: 3, width: 0.2, height: 0 }, undefined, { x: 3, y: 3, width: 1, height: 1 }],
    // A gesture area may report a hair beyond the picture's edges.
    [
      'kept inside the right and bottom edges',
      { x: 100.6, y: 50.2, width: 400, height: 300 },
      { width: 500, height: 350 },
      { x: 101, y: 50, width: 399, height: 300 },
    ],
    [
      'kept inside the left and top edges',
      { x: -0.6, y: -2, width: 200.4, height: 100 },
      { width: 200, height: 400 },
      { x: 0, y: 0, width: 200, height: 100 },
    ],
    [
      'centred square of a landscape picture',
      { x: 212.5, y: 0, width: 599, height: 599 },
      { width: 1024, height: 599 },
      { x: 213, y: 0, width: 599, height: 599 },
    ],
  ])('%s', (_case, rect, bounds, expected) => {
    expect(roundCropRect(rect, bounds)).toEqual(expected);
  });

  it('keeps proportions when only the width is given', () => {
    expect(heightForWidth({ width: 1920, height: 1080 }, 1200)).toBe(675);
    expect(heightForWidth({ width: 3, height: 2 }, 1000)).toBe(667);
  });
});

import { describe, expect, it } from 'vitest';
import { extractTokenFromQRData } from '@/services/qrAttendanceApi';

const HOST = 'https://dojova.app';
const T43 = 'aB3_-'.repeat(8) + 'xyz';
const T44 = T43 + 'Q';

describe('extractTokenFromQRData', () => {
  it.each([
    ['a bare 43-character token', T43, T43],
    ['a bare 44-character token', T44, T44],
    ['a bare token with spaces around it', `  ${T43}\n`, T43],
    ['42 characters', T43.slice(0, 42), null],
    ['45 characters', T44 + 'z', null],
    ['a character outside the token alphabet', T43.slice(0, 42) + '+', null],
    ['our validation link', `${HOST}/validate-attendance?token=${T43}`, T43],
    ['our validation link without a token', `${HOST}/validate-attendance?token=`, null],
    ['another host with ?token=', `https://elsewhere.example/scan?token=${T44}`, T44],
    ['another host with the token among other parameters', `https://x.example/a?b=1&token=${T43}&c=2`, T43],
    ['a link without a token', 'https://elsewhere.example/scan?code=1', null],
    ['free text', 'hello', null],
    ['nothing', '', null],
  ])('%s', (_case, text, expected) => {
    expect(extractTokenFromQRData(text, HOST)).toBe(expected);
  });
});

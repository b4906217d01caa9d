import { beforeAll, describe, expect, it } from 'vitest';
import { applyCatalogLanguage } from '@/i18n/i18n';
import {
  getFriendlyErrorMessage,
  getFriendlyErrorMessageWithContext,
  getMessageForStatusCode,
  isTechnicalMessage,
  translateRateLimitMessage,
} from '@/services/errorMessages';

beforeAll(() => applyCatalogLanguage('en'));

describe('isTechnicalMessage', () => {
  it.each([
    ['', true],
    [undefined, true],
    ['Request failed with status code 500', true],
    ['request failed with status 404', true],
    ['Network Error', true],
    ['timeout of 30000ms exceeded', true],
    ['connect ECONNREFUSED 127.0.0.1:8787', true],
    ['AxiosError: ERR_NETWORK', true],
    ['read ETIMEDOUT', true],
    ['The class is full', false],
    ['Network Error while saving the class', false],
  ])('%j → %s', (text, technical) => {
    expect(isTechnicalMessage(text)).toBe(technical);
  });
});

describe('getFriendlyErrorMessage', () => {
  it.each([
    { server: 'The class is full', transport: 'x', status: 409, expected: 'The class is full' },
    {
      server: 'Network Error',
      transport: 'Network Error',
      status: 502,
      expected: 'The service is temporarily unavailable. Please try again in a few minutes.',
    },
    { server: undefined, transport: 'x', status: 418, expected: 'An error occurred. Please try again.' },
    {
      server: undefined,
      transport: 'timeout of 30000ms exceeded',
      status: undefined,
      expected: 'The request took too long. Please try again.',
    },
    {
      server: undefined,
      transport: 'connect ECONNREFUSED',
      status: undefined,
      expected: 'Unable to connect to the server. Check your internet connection.',
    },
  ])('$server / $transport / $status', ({ server, transport, status, expected }) => {
    expect(getFriendlyErrorMessage(server, transport, status)).toBe(expected);
  });

  it('uses the status table, with the default text for unlisted statuses', () => {
    expect(getMessageForStatusCode(429)).toBe('Too many requests. Please wait a moment.');
    expect(getMessageForStatusCode(402)).toBe('An error occurred. Please try again.');
  });
});

describe('getFriendlyErrorMessageWithContext', () => {
  it.each([
    { context: 'joinAcademy', status: 404, expected: 'Invalid code. Check the code with your professor.' },
    { context: 'login', status: 401, expected: 'Incorrect email or password.' },
    { context: 'payment', status: 402, expected: 'Payment failed. Please check your payment information.' },
    { context: 'signup', status: 500, expected: 'A technical error occurred. Please try again later.' },
  ])('$context $status', ({ context, status, expected }) => {
    expect(getFriendlyErrorMessageWithContext(context, undefined, 'Request failed', status)).toBe(expected);
  });

  it('prefers a readable message from the service', () => {
    expect(getFriendlyErrorMessageWithContext('login', 'Account blocked', undefined, 401)).toBe(
      'Account blocked',
    );
  });
});

describe('translateRateLimitMessage', () => {
  it.each([
    ['Too many attempts, retry in 14m59s', 'Too many attempts. Account locked for 14 minutes.'],
    ['locked for 15m', 'Too many attempts. Account locked for 15 minutes.'],
    ['Account locked: 2h remaining', 'Too many attempts. Account locked for 2h.'],
    ['locked 0h', 'Too many attempts. Please wait a few minutes.'],
    ['Slow down', 'Too many attempts. Please wait a few minutes.'],
    [undefined, 'Too many attempts. Please wait a few minutes.'],
  ])('%j', (text, expected) => {
    expect(translateRateLimitMessage(text)).toBe(expected);
  });
});

import { beforeEach, describe, expect, it, vi } from 'vitest';

type Session = typeof import('@/services/apiSession');
let session: Session;

beforeEach(async () => {
  vi.resetModules();
  session = await import('@/services/apiSession');
});

describe('setAuthTokens', () => {
  it.each([
    { held: 'r1', given: 'r2', kept: 'r2' },
    { held: 'r1', given: '', kept: 'r1' },
    { held: 'r1', given: null, kept: 'r1' },
    { held: null, given: '', kept: null },
  ])('holding $held, given $given → $kept', ({ held, given, kept }) => {
    session.setAuthTokens('a1', held, '2030-01-01T00:00:00Z');
    session.setAuthTokens('a2', given, '2030-01-01T01:00:00Z');
    expect(session.getInMemoryRefreshToken()).toBe(kept);
    expect(session.getInMemoryAccessToken()).toBe('a2');
    expect(session.getInMemoryExpiry()).toBe('2030-01-01T01:00:00Z');
  });

  it('clears the logged-out flag that clearing the access token set', () => {
    session.setAuthToken('a1');
    expect(session.isLoggedOut()).toBe(false);
    session.setAuthToken(null);
    expect(session.isLoggedOut()).toBe(true);
    session.setAuthTokens('a2', 'r2', '2030-01-01T00:00:00Z');
    expect(session.isLoggedOut()).toBe(false);
  });
});

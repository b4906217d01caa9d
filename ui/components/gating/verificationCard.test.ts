import { describe, expect, it } from 'vitest';
import { showsVerificationCard } from '@/components/gating/verificationCard';

describe('the e-mail card of a pending membership', () => {
  it.each([
    { blocked: false, user: { status: 'pending', email: 'a@b.c' }, shown: true },
    // An account the service names otherwise is not verified either.
    { blocked: false, user: { status: 'active', email: 'a@b.c' }, shown: true },
    { blocked: false, user: { email: 'a@b.c' }, shown: true },
    { blocked: false, user: { status: 'verified', email: 'a@b.c' }, shown: false },
    { blocked: true, user: { status: 'pending', email: 'a@b.c' }, shown: false },
    { blocked: false, user: { status: 'pending', email: '' }, shown: false },
    { blocked: false, user: null, shown: false },
  ])('$user.status, blocked $blocked → $shown', ({ blocked, user, shown }) => {
    expect(showsVerificationCard(blocked, user)).toBe(shown);
  });
});

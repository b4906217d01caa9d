import { describe, expect, it } from 'vitest';
import { firstScreenPath } from '@/components/navigation/signInPath';

describe('the first screen drawn', () => {
  it.each([
    { asked: '/', signedIn: true, everLoggedIn: true, drawn: '/' },
    { asked: '/', signedIn: false, everLoggedIn: false, drawn: '/onboarding-signup' },
    { asked: '/', signedIn: false, everLoggedIn: true, drawn: '/login' },
    { asked: '/profil', signedIn: false, everLoggedIn: true, drawn: '/login' },
    { asked: '/login', signedIn: false, everLoggedIn: false, drawn: '/login' },
    { asked: '/reset-password', signedIn: false, everLoggedIn: true, drawn: '/reset-password' },
    { asked: '/reset-password', signedIn: true, everLoggedIn: true, drawn: '/reset-password' },
  ])('$asked, signed in $signedIn, signed in before $everLoggedIn → $drawn', (c) => {
    expect(firstScreenPath(c.asked, c.signedIn, c.everLoggedIn)).toBe(c.drawn);
  });
});

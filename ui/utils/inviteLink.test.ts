import { describe, expect, it } from 'vitest';
import { inviteLink, joinAcademyPath, publicWebHost } from '@/utils/inviteLink';

const service = () => 'http://127.0.0.1:8787';

describe('where invitation links point', () => {
  it.each([
    {
      case: 'the build setting, whatever served the page',
      setting: 'https://join.example.org/ ',
      page: { protocol: 'https:', origin: 'https://app.example.org' },
      host: 'https://join.example.org',
    },
    {
      case: 'the site that served the page',
      setting: '',
      page: { protocol: 'https:', origin: 'https://app.example.org' },
      host: 'https://app.example.org',
    },
    {
      case: 'the build setting in the desktop window, never the loopback service',
      setting: 'https://join.example.org',
      page: { protocol: 'dojova:', origin: 'null' },
      host: 'https://join.example.org',
    },
    {
      case: 'the service, from the desktop host private origin',
      setting: undefined,
      page: { protocol: 'dojova:', origin: 'null' },
      host: 'http://127.0.0.1:8787',
    },
  ])('$case', ({ setting, page, host }) => {
    expect(publicWebHost(setting, page, service)).toBe(host);
  });

  it('appends the join path with the code, kept intact inside the address', () => {
    expect(inviteLink('K7QM2P', 'https://app.example.org')).toBe(
      'https://app.example.org/join-academy?code=K7QM2P',
    );
    expect(joinAcademyPath('A B&C')).toBe('/join-academy?code=A%20B%26C');
    expect(joinAcademyPath(undefined)).toBe('/join-academy');
  });
});

import { describe, expect, it } from 'vitest';
import en from '@/i18n/locales/en/navigation.json';
import { pageTitle } from '@/utils/pageTitle';

function translate(key: string): string {
  return key
    .split('.')
    .reduce<unknown>((node, part) => (node as Record<string, unknown>)?.[part], en) as string;
}

/** Titles as the management and administration screens declare them. */
const TITLES: Record<string, string> = {
  '/': 'index',
  '/owner': 'owner',
  '/owner/classes': 'ownerClasses',
  '/admin/users': 'adminUsers',
  '/design': 'design',
};

describe('page titles', () => {
  it.each([
    ['/', 'Dojova - Schedule'],
    ['/owner/classes', 'Dojova - Classes'],
    ['/owner/classes/12/edit', 'Dojova - Classes'],
    ['/owner/classes/', 'Dojova - Classes'],
    ['/owner/dashboard', 'Dojova - Management'],
    ['/admin/users/3', 'Dojova - Users'],
    ['/design', 'Dojova - Design'],
    ['/feedback', 'Dojova'],
    ['/course-modal', 'Dojova'],
    ['/mfa-setup', 'Dojova'],
  ])('%s → %s', (path, title) => {
    expect(pageTitle(path, TITLES, translate)).toBe(title);
  });
});

import { describe, expect, it } from 'vitest';
import { readUserFormMode } from '@/components/members/userFormMode';

describe('member form mode', () => {
  it.each([
    {
      case: 'an owner opening it bare makes a managed member',
      query: '',
      isAdmin: false,
      mode: { userId: null, isManaged: true, canToggleManaged: false, hideAcademySelection: true },
    },
    {
      case: 'an administrator opening it bare makes a login account in a chosen academy',
      query: '',
      isAdmin: true,
      mode: { userId: null, isManaged: false, canToggleManaged: true, hideAcademySelection: false },
    },
    {
      case: 'the query wins over the viewer',
      query: 'isManaged=true&canToggleManaged=false&hideAcademySelection=true&defaultAcademyId=7',
      isAdmin: true,
      mode: { isManaged: true, canToggleManaged: false, hideAcademySelection: true, defaultAcademyId: 7 },
    },
    {
      case: 'an edit names its member by id or userId',
      query: 'id=12&firstName=Lina',
      isAdmin: false,
      mode: { userId: 12 },
    },
    {
      case: 'unusable ids are none',
      query: 'userId=-3&defaultAcademyId=abc',
      isAdmin: false,
      mode: { userId: null, defaultAcademyId: null },
    },
  ])('$case', ({ query, isAdmin, mode }) => {
    expect(readUserFormMode(new URLSearchParams(query), isAdmin)).toMatchObject(mode);
  });
});

import type { MemberSearch } from '@/hooks/navigation/useCommandPaletteMembers';
import { usersApi } from '@/services/usersApi';

/** The palette's search among the academy's members: their names and e-mail addresses. */
export const searchAcademyMembers: MemberSearch = async (academyId, { q, limit }) => {
  const page = await usersApi.getAcademyUsers(academyId, { q, limit });
  return page.data
    .slice(0, limit)
    .map(({ id, firstName, lastName, email }) => ({ id, firstName, lastName, email }));
};

import type { AcademyUsersFilters } from '@/services/usersApi';

/** Query keys of an academy's members, in the management lists and the palette's search. */
export const memberKeys = {
  all: () => ['owner-users'] as const,
  academy: (academyId: number | null | undefined) => ['owner-users', academyId] as const,
  list: (academyId: number | null | undefined, filters: AcademyUsersFilters) =>
    ['owner-users', academyId, filters] as const,
  /** The paged roster: the page size is part of it, pages of another size never mix. */
  pages: (academyId: number | null | undefined, filters: AcademyUsersFilters, pageSize: number) =>
    ['owner-users', academyId, filters, pageSize] as const,
  /** The roster every member sees. */
  academyPages: (academyId: number | null | undefined, filters: AcademyUsersFilters, pageSize: number) =>
    ['academy-users', academyId, filters, pageSize] as const,
  /** The academy is part of it: after a switch, another academy's answer must not show. */
  search: (text: string, academyId: number | null) => ['command-palette-users', text, academyId] as const,
  /** Single user records, read fresh by the profiles. */
  users: () => ['users'] as const,
  user: (userId: number) => ['users', userId] as const,
  /** The simple profile's record, apart from the member profile's fresh one. */
  profileDetail: (userId: number) => ['user-profile-detail', userId] as const,
  inactive: (academyId: number | null | undefined, days: number) =>
    ['inactive-users-infinite', academyId, days] as const,
};

import type { AcademyUsersFilters } from '@/services/usersApi';

/** Query keys of an academy's members, in the management lists and the palette's search. */
export const memberKeys = {
  all: () => ['owner-users'] as const,
  academy: (academyId: number | null | undefined) => ['owner-users', academyId] as const,
  list: (academyId: number | null | undefined, filters: AcademyUsersFilters) =>
    ['owner-users', academyId, filters] as const,
  search: (text: string) => ['command-palette-users', text] as const,
};

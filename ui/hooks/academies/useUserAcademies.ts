import { useQuery } from '@tanstack/react-query';
import { useEffect, useMemo } from 'react';
import { academyKeys } from '@/hooks/academies/keys';
import { academiesApi, type Academy } from '@/services/academiesApi';
import { userAcademyIds } from '@/stores/profileNormalisation';
import { useProfileStore } from '@/stores/profileStore';

export const USER_ACADEMIES_STALE_MS = 300_000;

/** One academy of the user, with his role there. */
export interface UserAcademy {
  academy: Academy;
  role: string | null;
}

function roleIn(roles: { academy_id: unknown; role?: string | null }[], academyId: number): string | null {
  return roles.find((entry) => entry.academy_id === academyId)?.role ?? null;
}

/** Prefetches logos into the browser's cache so the chooser opens without blank circles. */
function prefetchLogos(academies: Academy[]): void {
  for (const { profilePictureUrl } of academies) {
    if (typeof profilePictureUrl === 'string' && profilePictureUrl && typeof Image !== 'undefined') {
      new Image().src = profilePictureUrl;
    }
  }
}

/**
 * Keeps the current academy in step with what the service says: the fetched copy of the current
 * one is laid over the user's; a user without a current academy gets the first one; a current academy whose record
 * changed in what matters (code, draft) is set again so every screen sees the new record.
 */
export function keepCurrentAcademyInStep(results: UserAcademy[]): void {
  if (results.length === 0) return;
  const store = useProfileStore.getState();
  for (const { academy } of results) store.mergeAcademy(academy);
  const { activeAcademyId, user, setActiveAcademy } = useProfileStore.getState();
  if (activeAcademyId === null) {
    setActiveAcademy(results[0].academy.id, results[0].academy);
    return;
  }
  const current = results.find(({ academy }) => academy.id === activeAcademyId)?.academy;
  const own = user?.academy ?? null;
  if (
    current &&
    (!own ||
      own.id !== current.id ||
      (own.join_code ?? null) !== (current.join_code ?? null) ||
      (own.draft ?? false) !== (current.draft ?? false))
  ) {
    setActiveAcademy(current.id, current);
  }
}

/**
 * The user's academies for the choosers, fetched one by one in parallel; one that cannot be
 * fetched is left out rather than failing the list.
 */
export function useUserAcademies(options: { enabled?: boolean } = {}) {
  const user = useProfileStore((state) => state.user);
  const ids = useMemo(() => [...userAcademyIds(user)].sort((a, b) => a - b), [user]);
  const query = useQuery({
    queryKey: academyKeys.userList(user?.id ?? null, ids),
    staleTime: USER_ACADEMIES_STALE_MS,
    enabled: !!user && ids.length > 0 && options.enabled !== false,
    queryFn: async (): Promise<UserAcademy[]> => {
      const settled = await Promise.allSettled(ids.map((id) => academiesApi.getAcademyById(id)));
      const roles = user?.user_roles ?? [];
      return settled.flatMap((result) =>
        result.status === 'fulfilled'
          ? [{ academy: result.value, role: roleIn(roles, result.value.id) }]
          : [],
      );
    },
  });

  const results = query.data;
  useEffect(() => {
    if (!results?.length) return;
    keepCurrentAcademyInStep(results);
    prefetchLogos(results.map(({ academy }) => academy));
  }, [results]);

  return query;
}

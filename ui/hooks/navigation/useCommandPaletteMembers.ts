import { useDebouncedValue } from '@mantine/hooks';
import { useQuery } from '@tanstack/react-query';
import { memberKeys } from '@/hooks/members/keys';

export const MEMBER_SEARCH_DEBOUNCE_MS = 300;
export const MEMBER_SEARCH_LIMIT = 5;

export interface PaletteMember {
  id: number;
  firstName?: string;
  lastName?: string;
  email?: string;
}

/** Searches the current academy's members; supplied by the members feature. */
export type MemberSearch = (
  academyId: number,
  params: { q: string; limit: number },
) => Promise<PaletteMember[]>;

/**
 * The palette's member rows: the trimmed query, 300 ms after the last keystroke, for managers of
 * the current academy. Each search text keeps its own cached answer for 30 s.
 */
export function useCommandPaletteMembers(
  query: string,
  academyId: number | null,
  enabled: boolean,
  search: MemberSearch | null,
) {
  const [debounced] = useDebouncedValue(query.trim(), MEMBER_SEARCH_DEBOUNCE_MS);
  return useQuery({
    queryKey: memberKeys.search(debounced, academyId),
    staleTime: 30_000,
    enabled: enabled && !!search && academyId !== null && debounced.length >= 1,
    queryFn: () => search!(academyId!, { q: debounced, limit: MEMBER_SEARCH_LIMIT }),
  });
}

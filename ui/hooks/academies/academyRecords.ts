import type { QueryClient } from '@tanstack/react-query';
import { academyKeys } from '@/hooks/academies/keys';
import type { UserAcademy } from '@/hooks/academies/useUserAcademies';
import type { Academy } from '@/services/academiesApi';
import { setAcademyRecordSource } from '@/stores/profileStore';

/**
 * The profile store finds an academy's record in the query cache: its details, else the user's
 * academy list. The store keeps no copy of its own.
 */
export function connectAcademyRecords(queryClient: QueryClient): void {
  setAcademyRecordSource((academyId) => {
    const details = queryClient.getQueryData<Academy>(academyKeys.detail(academyId));
    if (details) return details;
    for (const [, list] of queryClient.getQueriesData<UserAcademy[]>({ queryKey: academyKeys.ofUser() })) {
      const found = list?.find(({ academy }) => academy.id === academyId)?.academy;
      if (found) return found;
    }
    return undefined;
  });
}

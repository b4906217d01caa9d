import { queryOptions } from '@tanstack/react-query';
import { academyKeys } from '@/hooks/academies/keys';
import { academiesApi } from '@/services/academiesApi';

/** The academies' queries: every screen reading one uses these, so they share one cache entry. */
export const academyQueries = {
  list: () => queryOptions({ queryKey: academyKeys.list(), queryFn: academiesApi.getAcademies }),
  detail: (academyId: number | null | undefined) =>
    queryOptions({
      queryKey: academyKeys.detail(academyId),
      queryFn: () => academiesApi.getAcademyById(academyId!),
      enabled: academyId !== null && academyId !== undefined,
    }),
};

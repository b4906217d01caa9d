import { useQueryClient } from '@tanstack/react-query';
import { useEffect } from 'react';
import { useCurrentLanguage } from '@/stores/languageStore';
import { gradesQueryOptions } from './useGrades';
import { graduatableSports, sportsQueryOptions } from './useSports';

/**
 * Fetches the ladder of every sport that has one, in the current language, once at start (and
 * again for a new language), so belts have their names before any screen asks. Answers fresher
 * than a day are not fetched again. Failures only cost the head start: they are logged.
 */
export function usePreloadGrades(): void {
  const queryClient = useQueryClient();
  const language = useCurrentLanguage();
  useEffect(() => {
    let live = true;
    void (async () => {
      try {
        const sports = await queryClient.fetchQuery(sportsQueryOptions());
        if (!live) return;
        await Promise.all(
          (graduatableSports(sports) ?? []).map((sport) =>
            queryClient.fetchQuery(gradesQueryOptions(sport.slug, language)),
          ),
        );
      } catch (error) {
        console.warn('[ReferenceData] Preloading the grades failed', error);
      }
    })();
    return () => {
      live = false;
    };
  }, [queryClient, language]);
}

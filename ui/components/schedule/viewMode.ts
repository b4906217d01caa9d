import type { HomeViewMode } from '@/stores/designStore';

/** The view the schedule opens in: the user's own choice, else the week for those who teach. */
export function effectiveViewMode(options: {
  homeViewMode: HomeViewMode;
  hasSetHomeViewMode: boolean;
  teaches: boolean;
}): HomeViewMode {
  if (options.hasSetHomeViewMode) return options.homeViewMode;
  return options.teaches ? 'week' : options.homeViewMode;
}

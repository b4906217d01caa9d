import { useLocation } from '@tanstack/react-router';
import { useEffect, useRef } from 'react';
import { analytics } from '@/lib/analytics';

/** Records each screen change as a screen view, with the screen the user came from. */
export function useScreenTracker(): void {
  const pathname = useLocation({ select: (location) => location.pathname });
  const previous = useRef<string | null>(null);
  useEffect(() => {
    if (previous.current === pathname) return;
    analytics.track('screen_view', { screen: pathname, previous_screen: previous.current });
    previous.current = pathname;
  }, [pathname]);
}

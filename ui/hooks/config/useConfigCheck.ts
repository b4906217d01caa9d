import { useEffect } from 'react';
import { runConfigCheck } from '@/hooks/config/configCheck';

/** Checks once at start, then whenever the window becomes active again (throttled by the check). */
export function useConfigCheck(): void {
  useEffect(() => {
    void runConfigCheck({ force: true });
    const onActive = () => {
      if (document.visibilityState === 'visible') void runConfigCheck();
    };
    window.addEventListener('focus', onActive);
    document.addEventListener('visibilitychange', onActive);
    return () => {
      window.removeEventListener('focus', onActive);
      document.removeEventListener('visibilitychange', onActive);
    };
  }, []);
}

import { useEffect, useLayoutEffect, useRef } from 'react';
import { dismissPrepaint } from '@/lib/prepaint/takeover';

/**
 * Takes the early screen over, once per screen: in the frame the application's screen is drawn,
 * `held` reads what the visitor asked for on the early screen (a submission, a choice; null for
 * nothing), `restore` puts the focus back, and the early screen goes; once drawn, what was held is
 * carried out by `carryOut`.
 */
export function useTakeOver<T>(
  held: () => T | null,
  carryOut: (what: T) => void,
  restore?: () => void,
): void {
  // Two refs, not one: strict mode runs both effects twice in development, and what was held must
  // survive the first run's dismissal while being carried out only once.
  const pending = useRef<T | null>(null);
  useLayoutEffect(() => {
    pending.current ??= held();
    restore?.();
    dismissPrepaint();
    // Once: the early screen is read in the screen's first frame only.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  const carriedOut = useRef(false);
  useEffect(() => {
    if (pending.current === null || carriedOut.current) return;
    carriedOut.current = true;
    carryOut(pending.current);
    // Once, with what was held: later actions are the screen's own.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
}

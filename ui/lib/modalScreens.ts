import type { AnyRouter, ParsedLocation } from '@tanstack/react-router';

/**
 * Modal screens are presented over the screen that opened them. Opening one does not leave the
 * caller: the router stays on the caller's location, whose history state lists the modal screens
 * open over it (`modals`, addresses, last on top), and the address bar shows the modal screen's
 * own address (a masked location). The caller's whole match tree therefore stays mounted and
 * scrolled where it was; Back or closing returns to it without drawing it again.
 *
 * Every navigation to a screen whose route says `staticData.modal` is turned into that form here,
 * whether it comes from `navigate`, a `Link` or a redirect, so callers open modal screens like
 * any other. A modal address opened directly (a link from outside, a reload without the state)
 * is shown over the home screen.
 */

export interface ModalHistoryState {
  modals?: string[];
  /** How many of the bottom modal screens were opened without a caller (no Back leads to it). */
  directModals?: number;
}

const NO_MODALS: string[] = [];

export function directModalsOf(state: unknown): number {
  const count = (state as ModalHistoryState | undefined)?.directModals;
  return typeof count === 'number' ? count : 0;
}

export function modalsOf(state: unknown): string[] {
  const modals = (state as ModalHistoryState | undefined)?.modals;
  return Array.isArray(modals) ? modals : NO_MODALS;
}

/** The route drawing a modal address, when it is one. */
export function modalRouteFor(router: AnyRouter, pathname: string) {
  const byPath = router.routesByPath as Record<
    string,
    { options: { staticData?: { modal?: boolean }; component?: unknown } }
  >;
  const path = pathname.length > 1 ? pathname.replace(/\/+$/, '') : pathname;
  const route = byPath[path] ?? byPath[`${path}/`];
  return route?.options.staticData?.modal === true ? route : undefined;
}

type BuildLocation = AnyRouter['buildLocation'];
type CommitLocation = AnyRouter['commitLocation'];

/** Installs the presentation on the router; `home` is where a modal opened directly is shown over. */
export function presentModalsOverCallers(router: AnyRouter, home: () => string): void {
  const build: BuildLocation = router.buildLocation;
  const commit: CommitLocation = router.commitLocation;

  router.buildLocation = ((options: Parameters<BuildLocation>[0]) => {
    const next = build(options);
    if (!modalRouteFor(router, next.pathname)) return next;
    const current: ParsedLocation = router.latestLocation;
    // A modal address reached directly has no caller: the home screen takes its place.
    const bare = modalRouteFor(router, current.pathname) !== undefined;
    const caller = bare
      ? { to: home() }
      : { to: current.pathname, search: current.search, hash: current.hash || undefined };
    const modals = bare ? [next.href] : [...modalsOf(current.state), next.href];
    const directModals = bare ? 1 : directModalsOf(current.state);
    const location = build({ ...caller, state: { modals, directModals } } as never);
    return { ...location, maskedLocation: next.maskedLocation ?? next };
  }) as BuildLocation;

  // Opening or closing a modal screen keeps the caller's scroll position.
  router.commitLocation = ((next: Parameters<CommitLocation>[0]) => {
    const current = router.latestLocation;
    const modalChange =
      next.pathname === current.pathname &&
      (modalsOf(next.state).length > 0 || modalsOf(current.state).length > 0);
    return commit(modalChange ? { ...next, resetScroll: false } : next);
  }) as CommitLocation;
}

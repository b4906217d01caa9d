import { useLocation, useRouter } from '@tanstack/react-router';
import { Fragment, Suspense, useEffect, type ComponentType } from 'react';
import { ModalLocationContext } from '@/components/navigation/modalLocation';
import { modalRouteFor, modalsOf } from '@/lib/modalScreens';

/** The modal screens open over the current screen, each drawn by its own route's component. */
export function ModalScreens() {
  const router = useRouter();
  const modals = useLocation({ select: (location) => modalsOf(location.state) });
  return (
    <>
      {modals.map((href, index) => {
        const url = new URL(href, 'http://modal.invalid');
        const route = modalRouteFor(router, url.pathname);
        const Screen = route?.options.component as ComponentType | undefined;
        if (!Screen) return null;
        return (
          <Fragment key={`${index}:${href}`}>
            <ModalLocationContext.Provider value={{ href, search: url.searchParams }}>
              <Suspense fallback={null}>
                <Screen />
              </Suspense>
            </ModalLocationContext.Provider>
          </Fragment>
        );
      })}
    </>
  );
}

/** A modal address opened directly: shown again, over the home screen (see `lib/modalScreens.ts`). */
export function DirectModalAddress() {
  const router = useRouter();
  useEffect(() => {
    const { pathname, search, hash } = router.latestLocation;
    void router.navigate({ to: pathname, search, hash, replace: true } as never);
  }, [router]);
  return null;
}

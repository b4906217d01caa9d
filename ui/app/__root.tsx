import { createRootRoute, Outlet, useLocation, useMatches, useRouter } from '@tanstack/react-router';
import { useEffect } from 'react';
import { ErrorScreen } from '@/components/ErrorScreen';
import { NotFoundScreen } from '@/components/NotFoundScreen';
import { ConfigScreens } from '@/components/feedback/ConfigScreens';
import { ConsentPrompt } from '@/components/feedback/ConsentPrompt';
import { DirectModalAddress, ModalScreens } from '@/components/navigation/ModalScreens';
import { setSessionNavigation } from '@/hooks/auth/session';
import { usePreloadGrades } from '@/hooks/grades/usePreloadGrades';
import { useScreenTracker } from '@/hooks/navigation/useScreenTracker';
import { useWebPageTitle } from '@/hooks/navigation/useWebPageTitle';
import { runDesktopUpdateCheck } from '@/lib/desktopUpdateCheck';
import { modalsOf } from '@/lib/modalScreens';
import { isDesktopHost } from '@/utils/platform';

/** The session moves between screens without reloading once the router is there to do it. */
function useSessionNavigation() {
  const router = useRouter();
  useEffect(() => {
    setSessionNavigation({
      toMfaVerify: (search) => void router.navigate({ to: '/mfa-verify' as '/', search: search as never }),
      replaceWithHome: () => void router.navigate({ to: '/', replace: true }),
      replaceWithPath: (path) => router.history.replace(path),
    });
  }, [router]);
}

/** Once per start, signed in or not: a signed-out desktop user is offered updates too. */
function useDesktopUpdateCheck() {
  useEffect(() => {
    if (isDesktopHost()) runDesktopUpdateCheck();
  }, []);
}

function RootLayout() {
  useDesktopUpdateCheck();
  useWebPageTitle();
  useScreenTracker();
  useSessionNavigation();
  usePreloadGrades();
  // Not over a modal screen: the prompt waits for the screen below.
  const modalOpen = useLocation({ select: (location) => modalsOf(location.state).length > 0 });
  const insideApplication =
    useMatches({
      select: (matches) => matches.some((match) => match.routeId.startsWith('/(app)')),
    }) && !modalOpen;
  const directModal = useMatches({ select: (matches) => matches.at(-1)?.staticData.modal === true });
  return (
    <>
      {directModal ? <DirectModalAddress /> : <Outlet />}
      <ModalScreens />
      <ConsentPrompt insideApplication={insideApplication} />
      <ConfigScreens />
    </>
  );
}

export const Route = createRootRoute({
  component: RootLayout,
  notFoundComponent: NotFoundScreen,
  errorComponent: ErrorScreen,
});

import { createRouter } from '@tanstack/react-router';
import { routeTree } from '@/app/routeTree.gen';
import { ErrorScreen } from '@/components/ErrorScreen';
import { NotFoundScreen } from '@/components/NotFoundScreen';
import { signInPath } from '@/components/navigation/signInPath';
import { FRAME_SCROLL_ID } from '@/constants/layout';
import { presentModalsOverCallers } from '@/lib/modalScreens';
import { useOnboardingStore } from '@/stores/onboardingStore';
import { useProfileStore } from '@/stores/profileStore';

export const router = createRouter({
  routeTree,
  defaultPreload: 'intent',
  scrollRestoration: true,
  // Signed-in screens scroll inside the frame, not the window: a new screen starts at its top
  // there too, and going back finds the frame where it was left.
  scrollToTopSelectors: [`[data-scroll-restoration-id="${FRAME_SCROLL_ID}"]`],
  // Positions are kept per address: a modal screen's entries share their caller's, so opening
  // and closing one (Back included) leaves the caller where it was.
  getScrollRestorationKey: (location) => location.href,
  // A screen that fails is replaced where it stands, inside the frame around it.
  defaultErrorComponent: ErrorScreen,
  defaultNotFoundComponent: NotFoundScreen,
});

// A modal screen opened directly is shown over the screen a fresh start would show.
presentModalsOverCallers(router, () =>
  useProfileStore.getState().user !== null ? '/' : signInPath(useOnboardingStore.getState().hasEverLoggedIn),
);

declare module '@tanstack/react-router' {
  interface Register {
    router: typeof router;
  }
}

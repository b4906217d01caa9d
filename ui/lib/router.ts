import { createRouter } from '@tanstack/react-router';
import { routeTree } from '@/app/routeTree.gen';
import { ErrorScreen } from '@/components/ErrorScreen';
import { NotFoundScreen } from '@/components/NotFoundScreen';

export const router = createRouter({
  routeTree,
  defaultPreload: 'intent',
  scrollRestoration: true,
  // A screen that fails is replaced where it stands, inside the frame around it.
  defaultErrorComponent: ErrorScreen,
  defaultNotFoundComponent: NotFoundScreen,
});

declare module '@tanstack/react-router' {
  interface Register {
    router: typeof router;
  }
}

import { createRootRoute, Outlet } from '@tanstack/react-router';
import { NotFoundScreen } from '@/components/NotFoundScreen';

export const Route = createRootRoute({
  component: Outlet,
  notFoundComponent: NotFoundScreen,
});

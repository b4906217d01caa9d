import { useRouter } from '@tanstack/react-router';
import { collectScreens, type RouteNode, type Screen } from '@/components/navigation/screens';

/** The screens of the running router's tree, with what each declares for the frame. */
export function useScreens(): Screen[] {
  const router = useRouter();
  return collectScreens(router.routeTree as unknown as RouteNode);
}

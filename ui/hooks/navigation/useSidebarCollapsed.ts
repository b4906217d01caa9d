import { useResponsiveLayout } from '@/hooks/navigation/useResponsiveLayout';
import { useNavigationStore } from '@/stores/navigationStore';

/** Whether the side bar is narrow (always outside the desktop layout), and its toggle. */
export function useSidebarCollapsed() {
  const { isDesktop } = useResponsiveLayout();
  const stored = useNavigationStore((state) => state.sidebarCollapsed);
  const setSidebarCollapsed = useNavigationStore((state) => state.setSidebarCollapsed);
  return {
    isCollapsed: !isDesktop || stored,
    toggle: () => setSidebarCollapsed(!stored),
    setCollapsed: setSidebarCollapsed,
  };
}

export const useResponsiveNavigation = useSidebarCollapsed;

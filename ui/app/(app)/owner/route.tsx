import { Box, ScrollArea } from '@mantine/core';
import { createFileRoute, Navigate, Outlet, useLocation } from '@tanstack/react-router';
import { OwnerMenu } from '@/components/owner/OwnerMenu';
import { useResponsiveLayout } from '@/hooks/navigation/useResponsiveLayout';
import { useIsAcademyManager, useIsAdmin } from '@/stores/profileRoles';

export const OWNER_MENU_WIDTH = 280;

/**
 * The owner area: on wide layouts its menu stays beside the screen shown; on phones the menu is
 * the area's home (`/owner`) and each screen takes the whole window.
 */
function OwnerArea() {
  const { isMobile } = useResponsiveLayout();
  const pathname = useLocation({ select: (location) => location.pathname });
  const isManager = useIsAcademyManager();
  const isAdmin = useIsAdmin();
  if (!isManager && !isAdmin) return <Navigate to="/" replace />;
  const atHome = pathname.replace(/\/+$/, '') === '/owner';
  if (isMobile) return atHome ? <OwnerMenu /> : <Outlet />;
  return (
    <Box style={{ display: 'flex', height: '100%' }}>
      <Box
        component="nav"
        w={OWNER_MENU_WIDTH}
        style={{ flex: 'none', borderRight: '1px solid var(--mantine-color-default-border)' }}
      >
        <ScrollArea h="100%">
          <OwnerMenu />
        </ScrollArea>
      </Box>
      <Box style={{ flex: 1, minWidth: 0, overflowY: 'auto' }}>
        <Outlet />
      </Box>
    </Box>
  );
}

export const Route = createFileRoute('/(app)/owner')({
  component: OwnerArea,
});

import { Box } from '@mantine/core';
import { useLocation } from '@tanstack/react-router';
import { useRef, type ReactNode, type WheelEvent } from 'react';
import { AcademyChooserSheet } from '@/components/navigation/AcademyChooser';
import { CommandPalette } from '@/components/navigation/CommandPalette';
import { SideBar } from '@/components/navigation/SideBar';
import { TabBar } from '@/components/navigation/TabBar';
import { isTabPath } from '@/components/navigation/screens';
import { wheelTarget } from '@/components/navigation/wheelRouting';
import { FRAME_SCROLL_ID, TAB_BAR_HEIGHT, sidebarWidthFor } from '@/constants/layout';
import { useResponsiveLayout } from '@/hooks/navigation/useResponsiveLayout';
import { useScreens } from '@/hooks/navigation/useScreens';
import { useSidebarCollapsed } from '@/hooks/navigation/useSidebarCollapsed';

/**
 * The frame around every signed-in screen: bottom tabs on a phone-wide window, a fixed side bar
 * (with the command palette) on wider ones, and the academy chooser.
 */
export function AppFrame({ children }: { children: ReactNode }) {
  const { layoutMode, isMobile } = useResponsiveLayout();
  const { isCollapsed } = useSidebarCollapsed();
  const pathname = useLocation({ select: (location) => location.pathname });
  const contentRef = useRef<HTMLDivElement>(null);
  const sidebarWidth = sidebarWidthFor(layoutMode, isCollapsed);
  const screens = useScreens();
  const showTabBar = isMobile && isTabPath(screens, pathname);

  const onWheel = (event: WheelEvent<HTMLDivElement>) => {
    const root = contentRef.current;
    if (!root || isMobile || event.deltaY === 0) return;
    const target = wheelTarget(event.target as Element, root, event.deltaY);
    if (target) target.scrollTop += event.deltaY;
  };

  return (
    <Box style={{ width: '100%', height: '100%', position: 'relative' }} data-layout={layoutMode}>
      {!isMobile && <SideBar width={sidebarWidth} />}
      <Box
        ref={contentRef}
        component="main"
        onWheel={onWheel}
        data-testid="frame-content"
        data-scroll-restoration-id={FRAME_SCROLL_ID}
        style={{
          position: 'absolute',
          top: 0,
          right: 0,
          bottom: showTabBar ? TAB_BAR_HEIGHT : 0,
          left: sidebarWidth,
          transition: 'left 200ms ease',
          overflowY: 'auto',
          background: 'var(--dojova-background, var(--mantine-color-body))',
        }}
      >
        {children}
      </Box>
      {showTabBar && <TabBar />}
      {!isMobile && <CommandPalette />}
      <AcademyChooserSheet variant={isMobile ? 'header' : 'sidebar'} />
    </Box>
  );
}

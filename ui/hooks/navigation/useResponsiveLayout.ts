import { useEffect, useState } from 'react';
import {
  DESKTOP_CONTENT_MAX_WIDTH,
  layoutModeFor,
  sidebarWidthFor,
  type LayoutMode,
} from '@/constants/layout';

export interface ResponsiveLayout {
  layoutMode: LayoutMode;
  isMobile: boolean;
  isTablet: boolean;
  isDesktop: boolean;
  /** The side bar's width when expanded would be allowed; the frame narrows it when collapsed. */
  sidebarWidth: number;
  contentMaxWidth: number | undefined;
  width: number;
}

const windowWidth = () => (typeof window === 'undefined' ? 1024 : window.innerWidth);

export function useWindowWidth(): number {
  const [width, setWidth] = useState(windowWidth);
  useEffect(() => {
    const onResize = () => setWidth(windowWidth());
    window.addEventListener('resize', onResize);
    return () => window.removeEventListener('resize', onResize);
  }, []);
  return width;
}

export function useResponsiveLayout(): ResponsiveLayout {
  const width = useWindowWidth();
  const layoutMode = layoutModeFor(width);
  return {
    layoutMode,
    isMobile: layoutMode === 'mobile',
    isTablet: layoutMode === 'tablet',
    isDesktop: layoutMode === 'desktop',
    sidebarWidth: sidebarWidthFor(layoutMode, false),
    contentMaxWidth: layoutMode === 'desktop' ? DESKTOP_CONTENT_MAX_WIDTH : undefined,
    width,
  };
}

/** Below this width the window is a phone: tab bar at the bottom, no side bar. */
export const MOBILE_MAX_WIDTH = 768;
/** Below this width (and from the phone width up) the side bar shows icons only. */
export const TABLET_MAX_WIDTH = 1264;

export const SIDEBAR_WIDTH_HIDDEN = 0;
export const SIDEBAR_WIDTH_COLLAPSED = 72;
export const SIDEBAR_WIDTH_EXPANDED = 244;

/** Content of a desktop-wide window stays readable instead of stretching. */
export const DESKTOP_CONTENT_MAX_WIDTH = 950;

/** Owner tables need room: choosing Management below this width collapses the side bar. */
export const TABLES_MIN_WIDTH = 1535;

export const TAB_BAR_HEIGHT = 64;

/** Names the frame's scrolling area to the router, which resets and restores its position. */
export const FRAME_SCROLL_ID = 'frame-content';

export type LayoutMode = 'mobile' | 'tablet' | 'desktop';

export function layoutModeFor(width: number): LayoutMode {
  if (width < MOBILE_MAX_WIDTH) return 'mobile';
  if (width < TABLET_MAX_WIDTH) return 'tablet';
  return 'desktop';
}

export function sidebarWidthFor(mode: LayoutMode, collapsed: boolean): number {
  if (mode === 'mobile') return SIDEBAR_WIDTH_HIDDEN;
  if (mode === 'tablet' || collapsed) return SIDEBAR_WIDTH_COLLAPSED;
  return SIDEBAR_WIDTH_EXPANDED;
}

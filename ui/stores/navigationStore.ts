import { create } from 'zustand';

/** The side bar's collapse toggle, kept as the plain text "true" or "false". */
export const SIDEBAR_COLLAPSED_KEY = 'sidebar_collapsed';

function readCollapsed(): boolean {
  try {
    return localStorage.getItem(SIDEBAR_COLLAPSED_KEY) === 'true';
  } catch {
    return false;
  }
}

interface NavigationState {
  /** The user's own choice; outside the desktop layout the bar is narrow whatever it says. */
  sidebarCollapsed: boolean;
  commandPaletteOpen: boolean;
  setSidebarCollapsed(collapsed: boolean): void;
  setCommandPaletteOpen(open: boolean): void;
}

export const useNavigationStore = create<NavigationState>()((set) => ({
  sidebarCollapsed: readCollapsed(),
  commandPaletteOpen: false,
  setSidebarCollapsed: (sidebarCollapsed) => {
    try {
      localStorage.setItem(SIDEBAR_COLLAPSED_KEY, String(sidebarCollapsed));
    } catch {
      // The choice still holds for this session.
    }
    set({ sidebarCollapsed });
  },
  setCommandPaletteOpen: (commandPaletteOpen) => set({ commandPaletteOpen }),
}));

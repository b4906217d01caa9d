import { useNavigationStore } from '@/stores/navigationStore';

export function useCommandPalette() {
  const isOpen = useNavigationStore((state) => state.commandPaletteOpen);
  const setOpen = useNavigationStore((state) => state.setCommandPaletteOpen);
  return {
    isOpen,
    open: () => setOpen(true),
    close: () => setOpen(false),
    toggle: () => setOpen(!useNavigationStore.getState().commandPaletteOpen),
  };
}

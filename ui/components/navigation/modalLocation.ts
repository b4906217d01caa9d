import { useLocation } from '@tanstack/react-router';
import { createContext, useContext } from 'react';

export interface ModalLocation {
  href: string;
  search: URLSearchParams;
}

export const ModalLocationContext = createContext<ModalLocation | null>(null);

/**
 * The query of the screen being drawn, as typed in its address: a modal screen's own (the router's
 * location is its caller's), else the current location's.
 */
export function useScreenSearchParams(): URLSearchParams {
  const modal = useContext(ModalLocationContext);
  const searchStr = useLocation({ select: (location) => location.searchStr });
  return modal ? modal.search : new URLSearchParams(searchStr);
}

/** Whether the screen being drawn is presented over another. */
export function useIsModalPresentation(): boolean {
  return useContext(ModalLocationContext) !== null;
}

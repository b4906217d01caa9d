import { createJSONStorage } from 'zustand/middleware';
import { platformStorage } from '@/utils/platformStorage';

/**
 * Storage shared by every persisted state container. Together with zustand's persist
 * middleware (version left at 0) it writes each container under its own key as the JSON
 * text `{"state": {...persisted fields}, "version": 0}`.
 */
export function persistedStorage<S>() {
  return createJSONStorage<S>(() => platformStorage);
}

import { create } from 'zustand';

export type ToastKind = 'success' | 'error' | 'info';

export interface Toast {
  id: number;
  kind: ToastKind;
  title: string;
  message?: string;
}

export const TOAST_DURATION_MS = 4000;

interface ToastState {
  toasts: Toast[];
  dismiss(id: number): void;
}

let nextId = 1;

export const useToastStore = create<ToastState>()((set) => ({
  toasts: [],
  dismiss: (id) => set((state) => ({ toasts: state.toasts.filter((toast) => toast.id !== id) })),
}));

function show(kind: ToastKind, title: string, message?: string, durationMs = TOAST_DURATION_MS): void {
  const toast: Toast = { id: nextId++, kind, title, message };
  useToastStore.setState((state) => ({ toasts: [...state.toasts, toast] }));
  setTimeout(() => useToastStore.getState().dismiss(toast.id), durationMs);
}

/** Short messages that go away by themselves; callable from any code, drawn by the toast host. */
export const toast = {
  success: (title: string, message?: string, durationMs?: number) =>
    show('success', title, message, durationMs),
  error: (title: string, message?: string, durationMs?: number) => show('error', title, message, durationMs),
  info: (title: string, message?: string, durationMs?: number) => show('info', title, message, durationMs),
};

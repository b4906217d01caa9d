/**
 * In-page alerts are drawn by the application frame; code outside React (the API client)
 * only needs to ask for one. The frame registers its presenter at start; until then, or
 * outside a page, the platform's own dialog is used so the message is never lost.
 */
export interface AlertButton {
  text: string;
  style?: 'default' | 'cancel' | 'destructive';
  onPress?: () => void;
}

export interface AlertRequest {
  title: string;
  message?: string;
  buttons?: AlertButton[];
}

export type AlertPresenter = (request: AlertRequest) => void;

function platformAlert({ title, message }: AlertRequest): void {
  if (typeof window === 'undefined' || typeof window.alert !== 'function') return;
  window.alert(message ? `${title}\n\n${message}` : title);
}

let presenter: AlertPresenter = platformAlert;

/** Registers the frame's presenter; returns a function that restores the previous one. */
export function setAlertPresenter(next: AlertPresenter): () => void {
  const previous = presenter;
  presenter = next;
  return () => {
    presenter = previous;
  };
}

export function showAlert(request: AlertRequest): void {
  presenter(request);
}

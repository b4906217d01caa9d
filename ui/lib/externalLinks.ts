/**
 * Opening what lives outside the application: the system's maps, telephone and e-mail. The
 * addresses come from academy records typed by people, so each is checked and encoded before it
 * becomes a link; nothing else than a map search, a phone number or one e-mail address can open.
 */
const MAPS_SEARCH_URL =
  typeof import.meta.env.VITE_MAPS_SEARCH_URL === 'string' && import.meta.env.VITE_MAPS_SEARCH_URL
    ? import.meta.env.VITE_MAPS_SEARCH_URL
    : 'https://www.openstreetmap.org/search?query=';

const EMAIL = /^[^\s@/?#&]+@[^\s@/?#&]+\.[^\s@/?#&]+$/;

export function mapsLinkFor(address: string): string | null {
  const text = address.trim();
  return text ? MAPS_SEARCH_URL + encodeURIComponent(text) : null;
}

/** `tel:` with the digits and a leading plus only; null when too little remains to dial. */
export function phoneLinkFor(phone: string): string | null {
  const trimmed = phone.trim();
  const digits = trimmed.replace(/\D/g, '');
  if (digits.length < 3) return null;
  return `tel:${trimmed.startsWith('+') ? '+' : ''}${digits}`;
}

export function mailLinkFor(email: string): string | null {
  const text = email.trim();
  return EMAIL.test(text) ? `mailto:${encodeURIComponent(text).replace('%40', '@')}` : null;
}

export type LinkOpener = (url: string) => void;

/** Web pages open in a new window; `tel:` and `mailto:` go to the system's handler. */
const defaultOpener: LinkOpener = (url) => {
  if (/^https?:/i.test(url)) {
    window.open(url, '_blank', 'noopener,noreferrer');
    return;
  }
  const anchor = document.createElement('a');
  anchor.href = url;
  anchor.rel = 'noopener';
  anchor.click();
};

let opener: LinkOpener = defaultOpener;

/** Lets the desktop host (or a test) hand links to another handler; returns the previous one. */
export function setLinkOpener(next: LinkOpener): LinkOpener {
  const previous = opener;
  opener = next;
  return previous;
}

export function openLink(url: string): void {
  opener(url);
}

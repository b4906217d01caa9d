/**
 * The academy forms accept links the way people type them ("example.com", "@my_dojo") and
 * store full addresses, so the public page and the apps can open them as they are.
 */
const INSTAGRAM_HOST = 'www.instagram.com';
const FACEBOOK_HOST = 'www.facebook.com';

const SCHEME = /^https?:\/\//i;

export function normalizeWebsite(input: string): string {
  const text = input.trim();
  if (!text) return '';
  return SCHEME.test(text) ? text : `https://${text}`;
}

function normalizeSocial(input: string, host: string): string {
  const text = input.trim();
  if (!text) return '';
  if (SCHEME.test(text)) return text;
  const handle = text.startsWith('@') ? text.slice(1) : text;
  if (handle.includes('.') || handle.includes('/')) return `https://${handle}`;
  return `https://${host}/${handle}`;
}

export function normalizeInstagram(input: string): string {
  return normalizeSocial(input, INSTAGRAM_HOST);
}

export function normalizeFacebook(input: string): string {
  return normalizeSocial(input, FACEBOOK_HOST);
}

/** A normalised link is usable when it parses as an http or https address with a host. */
export function isValidLink(link: string): boolean {
  try {
    const url = new URL(link);
    return (url.protocol === 'http:' || url.protocol === 'https:') && url.hostname.length > 0;
  } catch {
    return false;
  }
}

/** The academy form's e-mail rule: something@something.something, without spaces. */
export function isAcademyEmail(text: string): boolean {
  return /^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(text);
}

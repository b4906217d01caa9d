import { getApiBaseUrl } from '@/constants/environment';

interface PageLocation {
  protocol: string;
  origin: string;
}

/**
 * Where invitation links point: the build's `VITE_PUBLIC_WEB_URL`; else the site that served
 * this page when it came over http(s) (the service serves the bundle to browsers); else, in
 * the desktop host's private origin, the academy service, which serves the same pages.
 */
export function publicWebHost(
  setting: unknown = import.meta.env.VITE_PUBLIC_WEB_URL,
  location: PageLocation | undefined = typeof window !== 'undefined' ? window.location : undefined,
  serviceBase: () => string = getApiBaseUrl,
): string {
  const configured = typeof setting === 'string' ? setting.trim() : '';
  const host =
    configured || (location && /^https?:$/.test(location.protocol) ? location.origin : serviceBase());
  return host.replace(/\/+$/, '');
}

export const JOIN_ACADEMY_PATH = '/join-academy';

/** The in-application path of the join screen with its code. */
export function joinAcademyPath(code?: string | null): string {
  return code ? `${JOIN_ACADEMY_PATH}?code=${encodeURIComponent(code)}` : JOIN_ACADEMY_PATH;
}

export function inviteLink(joinCode: string, host: string = publicWebHost()): string {
  return `${host}${joinAcademyPath(joinCode)}`;
}

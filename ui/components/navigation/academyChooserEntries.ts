import type { Academy } from '@/services/academiesApi';

export interface ChooserEntry {
  academy: Academy;
  role: string | null;
}

export type ChooserRoleLabels = Record<'owner' | 'professor' | 'student' | 'admin' | 'member', string>;

/** The fetched academies, plus the current one from the cache when its fetch failed. */
export function chooserEntries(
  fetched: ChooserEntry[],
  current: Academy | null,
  currentRole: string | null,
): ChooserEntry[] {
  if (!current || fetched.some(({ academy }) => academy.id === current.id)) return fetched;
  return [...fetched, { academy: current, role: currentRole }];
}

/**
 * The academy's name, followed by the role for owners and professors — but only when the user
 * holds different roles across his academies; otherwise the role tells nothing.
 */
export function chooserLabel(
  entry: ChooserEntry,
  entries: ChooserEntry[],
  labels: ChooserRoleLabels,
): string {
  const roles = new Set(entries.map(({ role }) => (role ?? '').toLowerCase()));
  const role = (entry.role ?? '').toLowerCase();
  if (roles.size > 1 && (role === 'owner' || role === 'professor')) {
    return `${entry.academy.name} • ${labels[role]}`;
  }
  return entry.academy.name;
}

export function roleLabel(role: string | null, labels: ChooserRoleLabels): string {
  const key = (role ?? '').toLowerCase();
  return key in labels ? labels[key as keyof ChooserRoleLabels] : labels.member;
}

export function academyLogoUrl(academy: Academy): string | null {
  const picture = academy.profile_picture as { url?: unknown } | null | undefined;
  const url = academy.profilePictureUrl || academy.profile_picture_url || picture?.url;
  return typeof url === 'string' && url ? url : null;
}

/** "Gracie Barra Paris" → "GB". */
export function academyInitials(name: string): string {
  return name
    .trim()
    .split(/\s+/)
    .slice(0, 2)
    .map((word) => word.charAt(0).toUpperCase())
    .join('');
}

/** Fixed French texts of the side-bar chooser, whatever the interface language. */
export const SIDEBAR_CHOOSER_TEXTS = {
  title: 'Mes académies',
  placeholder: 'Choisir une académie',
  join: 'Rejoindre une académie',
  roles: {
    owner: 'Propriétaire',
    professor: 'Professeur',
    student: 'Élève',
    admin: 'Admin',
    member: 'Membre',
  },
} as const;

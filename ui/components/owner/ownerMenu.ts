import {
  allowed,
  type OwnerMenuEntry,
  type OwnerMenuSection,
  type Roles,
  type Screen,
} from '@/components/navigation/screens';
import type { DashboardSummary } from '@/services/dashboardApi';

export const OWNER_MENU_SECTIONS: OwnerMenuSection[] = [
  'management',
  'content',
  'analytics',
  'commerce',
  'shop',
];

export interface OwnerMenuItem extends OwnerMenuEntry {
  path: string;
}

export interface OwnerMenuGroup {
  section: OwnerMenuSection;
  items: OwnerMenuItem[];
}

/** The menu's sections in their fixed order, each with the entries of existing screens the user may open. */
export function ownerMenuGroups(screens: Screen[], roles: Roles): OwnerMenuGroup[] {
  const items = screens
    .filter((screen): screen is Screen & { ownerMenu: OwnerMenuEntry } => screen.ownerMenu !== undefined)
    .filter((screen) => allowed(screen.ownerMenu.audience, roles))
    .map((screen) => ({ ...screen.ownerMenu, path: screen.path }));
  return OWNER_MENU_SECTIONS.map((section) => ({
    section,
    items: items.filter((item) => item.section === section).sort((a, b) => a.order - b.order),
  })).filter((group) => group.items.length > 0);
}

/** One row of "Actions required": a count the owner should act on, and where to act. */
export interface ActionRow {
  key: 'pendingApproval';
  count: number;
  path: string;
  search: Record<string, string>;
}

/** Rows for the figures above zero, only for owners and only when the screen to act on exists. */
export function actionRows(
  summary: DashboardSummary | undefined,
  screens: Screen[],
  isOwner: boolean,
): ActionRow[] {
  if (!summary || !isOwner) return [];
  const exists = (path: string) => screens.some((screen) => screen.path === path);
  const rows: ActionRow[] = [];
  if (summary.users.pendingCount > 0 && exists('/owner/users'))
    rows.push({
      key: 'pendingApproval',
      count: summary.users.pendingCount,
      path: '/owner/users',
      search: { status: 'pending_for_approval', from: 'dashboard' },
    });
  return rows;
}

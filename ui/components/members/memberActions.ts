import type { User } from '@/services/authApi';

export type MemberActionKey = 'changeRole' | 'validate' | 'block' | 'exclude';

/** The actions a roster screen offers; an action without its handler is never shown. */
export interface MemberActionHandlers {
  onChangeRole?(user: User): void;
  onValidate?(user: User): void;
  onBlock?(user: User): void;
  onExclude?(user: User): void;
}

/**
 * The actions that apply to this member, in display order. Managed members have no login to
 * promote, validate or block; owners are not blocked from their own academy and their roles are the main owner's to change; owners and platform
 * administrators cannot be excluded.
 */
export function memberActions(
  user: User,
  academyId: number | null,
  handlers: MemberActionHandlers,
  isCurrentUserMainOwner: boolean,
): { key: MemberActionKey; run(): void }[] {
  const entry = user.user_roles?.find((role) => role.academy_id === academyId) ?? null;
  const status = entry?.status ?? null;
  const managed = status === 'owner_managed';
  const owner = entry?.role === 'owner';
  const actions: { key: MemberActionKey; run(): void }[] = [];
  const offer = (key: MemberActionKey, handler: ((user: User) => void) | undefined, applies: boolean) => {
    if (handler && applies) actions.push({ key, run: () => handler(user) });
  };
  offer('changeRole', handlers.onChangeRole, !managed && (!owner || isCurrentUserMainOwner));
  offer(
    'validate',
    handlers.onValidate,
    !managed && (status === 'pending_for_approval' || status === 'blocked'),
  );
  offer('block', handlers.onBlock, !managed && !owner && status !== 'blocked');
  offer('exclude', handlers.onExclude, !owner && user.is_admin !== true);
  return actions;
}

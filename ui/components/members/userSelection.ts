import type { User } from '@/services/authApi';

/** The name the picker hands back for a member: first and last name joined by a space. */
export const selectionName = (user: Pick<User, 'firstName' | 'lastName'>) =>
  `${user.firstName ?? ''} ${user.lastName ?? ''}`.trim();

/**
 * The query the picker sets on its opener: one member as `selectedUserId` and `selectedUserName`;
 * several as `selectedUserIds` (comma-separated, in the order chosen) and `selectedUserNames`
 * (a list: names may hold commas; the router writes it as JSON).
 */
export function selectionParams(
  chosen: readonly Pick<User, 'id' | 'firstName' | 'lastName'>[],
  multiple: boolean,
): Record<string, string | number | string[]> {
  if (!multiple) {
    const [user] = chosen;
    return user ? { selectedUserId: user.id, selectedUserName: selectionName(user) } : {};
  }
  return {
    selectedUserIds: chosen.map((user) => user.id).join(','),
    selectedUserNames: chosen.map(selectionName),
  };
}

export interface SelectedMember {
  id: number;
  name: string;
}

const positiveId = (value: unknown): number | null => {
  const id = Number(value);
  return value !== '' && value != null && Number.isInteger(id) && id > 0 ? id : null;
};

/** The members the picker handed back, read from the opener's query; ids that are not ids are dropped. */
export function readSelection(search: Record<string, unknown>): SelectedMember[] {
  const single = positiveId(search.selectedUserId);
  if (single !== null)
    return [{ id: single, name: typeof search.selectedUserName === 'string' ? search.selectedUserName : '' }];
  if (search.selectedUserIds === undefined) return [];
  let names: unknown = [];
  try {
    names =
      typeof search.selectedUserNames === 'string'
        ? JSON.parse(search.selectedUserNames)
        : search.selectedUserNames;
  } catch {
    names = [];
  }
  const nameList = Array.isArray(names) ? names : [];
  return String(search.selectedUserIds)
    .split(',')
    .map((part, index) => ({ id: positiveId(part.trim()), name: nameList[index] }))
    .filter((entry): entry is { id: number; name: unknown } => entry.id !== null)
    .map(({ id, name }) => ({ id, name: typeof name === 'string' ? name : '' }));
}

import type { User } from '@/services/authApi';
import type { PickedMember } from '@/stores/pickerStores';

/** Lower case without accents: "Zoé" is found by "zoe". */
export function foldText(text: string): string {
  return text.normalize('NFD').replace(/\p{M}/gu, '').toLocaleLowerCase();
}

export function fullName(user: Pick<User, 'firstName' | 'lastName'>): string {
  return `${user.firstName ?? ''} ${user.lastName ?? ''}`.trim();
}

/** Members whose name (and, when asked, e-mail) holds the typed text, the `first` ids in front. */
export function pickableMembers(
  users: readonly User[],
  search: string,
  first: ReadonlySet<number>,
  options: { withEmail?: boolean; exclude?: number | null } = {},
): User[] {
  const needle = foldText(search.trim());
  const matching = users.filter((user) => {
    if (options.exclude != null && user.id === options.exclude) return false;
    if (!needle) return true;
    if (foldText(fullName(user)).includes(needle)) return true;
    return options.withEmail === true && foldText(user.email ?? '').includes(needle);
  });
  // A stable sort keeps the roster's order within each group.
  return matching.sort((a, b) => Number(first.has(b.id)) - Number(first.has(a.id)));
}

export function pickedMember(user: User): PickedMember {
  return {
    userId: user.id,
    firstName: user.firstName,
    lastName: user.lastName,
    profilePictureUrl: user.profilePictureUrl ?? null,
  };
}

/** Ids from a comma-separated query value; anything unreadable is left out. */
export function idList(text: string | undefined): number[] {
  if (!text) return [];
  return text
    .split(',')
    .map((part) => Number(part.trim()))
    .filter((id) => Number.isInteger(id) && id > 0);
}

/** How the form was opened: who is made or edited, and which parts the caller fixes. */
export interface UserFormMode {
  userId: number | null;
  isManaged: boolean;
  canToggleManaged: boolean;
  hideAcademySelection: boolean;
  defaultAcademyId: number | null;
}

export const positiveId = (value: string | null): number | null => {
  const id = Number(value);
  return value && Number.isInteger(id) && id > 0 ? id : null;
};

/**
 * Without a mode in the query the form serves its usual opener: owners make managed members of
 * their academy, the platform administration makes login accounts in any academy.
 */
export function readUserFormMode(query: URLSearchParams, isAdmin: boolean): UserFormMode {
  const flag = (name: string, otherwise: boolean) => {
    const value = query.get(name);
    return value === 'true' ? true : value === 'false' ? false : otherwise;
  };
  return {
    userId: positiveId(query.get('userId') ?? query.get('id')),
    isManaged: flag('isManaged', !isAdmin),
    canToggleManaged: flag('canToggleManaged', isAdmin),
    hideAcademySelection: flag('hideAcademySelection', !isAdmin),
    defaultAcademyId: positiveId(query.get('defaultAcademyId')),
  };
}

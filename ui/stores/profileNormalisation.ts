/**
 * The rules that keep the signed-in user, the current academy and the academy cache
 * consistent. Pure functions over plain records, so the store stays a thin shell around them
 * and every rule can be checked on its own.
 */

/** The fields of an academy record these rules read; the records carry every other field along. */
export interface AcademyRecord {
  id?: number;
  draft?: boolean;
  owner_id?: number | null;
  join_code?: string | null;
  [field: string]: unknown;
}

export interface ProfileRoleEntry {
  academy_id: unknown;
  role?: string | null;
  status?: string | null;
}

/** The fields of the signed-in user these rules read or set. */
export interface ProfileUser {
  id: number;
  is_admin?: boolean;
  user_roles?: ProfileRoleEntry[] | null;
  academy?: AcademyRecord | null;
  academy_id?: number | null;
}

/** The last known record of an academy, wherever the client holds it. */
export type AcademyLookup<A extends AcademyRecord = AcademyRecord> = (academyId: number) => A | undefined;

export interface NormalisedProfile<U extends ProfileUser> {
  user: U | null;
  activeAcademyId: number | null;
}

/** The fields whose change matters to the screens that show an academy. */
const COMPARED_FIELDS = [
  'id',
  'name',
  'description',
  'address',
  'phone',
  'email',
  'website',
  'size',
  'profile_picture_id',
  'profilePictureUrl',
  'profile_picture_url',
  'coverPictureId',
  'coverPictureUrl',
  'join_code',
  'draft',
  'owner_id',
  'onboarding_completed',
] as const;

export function academiesEqual(
  a: AcademyRecord | null | undefined,
  b: AcademyRecord | null | undefined,
): boolean {
  if (!a || !b) return !a && !b;
  // A field the service left out and one it sent as null mean the same thing.
  return COMPARED_FIELDS.every((field) => (a[field] ?? null) === (b[field] ?? null));
}

function isAcademyId(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

/** The academies the user has a membership in, once each, in the order the service lists them. */
export function userAcademyIds(user: ProfileUser | null | undefined): number[] {
  const ids: number[] = [];
  for (const entry of user?.user_roles ?? []) {
    if (isAcademyId(entry.academy_id) && !ids.includes(entry.academy_id)) ids.push(entry.academy_id);
  }
  return ids;
}

export function normaliseProfile<U extends ProfileUser, A extends AcademyRecord>(
  user: U | null | undefined,
  wishedAcademyId: number | null | undefined,
  known: AcademyLookup<A>,
): NormalisedProfile<U> {
  if (!user) return { user: null, activeAcademyId: null };

  const ownAcademy = user.academy ?? null;

  const ids = userAcademyIds(user);
  const wished = wishedAcademyId ?? null;
  const activeAcademyId = wished !== null && ids.includes(wished) ? wished : (ids[0] ?? null);

  if (activeAcademyId !== null) {
    // The user's own record is the service's latest word on his academy.
    const record = known(activeAcademyId);
    const academy =
      ownAcademy?.id === activeAcademyId ? ({ ...record, ...ownAcademy } as AcademyRecord) : (record ?? null);
    return { user: { ...user, academy_id: activeAcademyId, academy }, activeAcademyId };
  }
  // A creator whose academy still awaits approval keeps it in view, though it cannot be current.
  if (ownAcademy?.draft === true && isAcademyId(ownAcademy.id)) {
    return {
      user: { ...user, academy_id: ownAcademy.id, academy: ownAcademy },
      activeAcademyId,
    };
  }
  return { user: { ...user, academy_id: null, academy: null }, activeAcademyId };
}

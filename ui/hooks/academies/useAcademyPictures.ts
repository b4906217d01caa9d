import { mutationOptions, useMutation, useQueryClient, type QueryClient } from '@tanstack/react-query';
import { academyKeys } from '@/hooks/academies/keys';
import { academiesApi, type Academy } from '@/services/academiesApi';
import { academyRecord, useProfileStore } from '@/stores/profileStore';

/** Raised before any request when a picture is changed without knowing the academy. */
export const ACADEMY_NOT_FOUND = 'Académie introuvable';

export type AcademyPictureKind = 'logo' | 'cover';

/** The fields that point at each picture; a deletion the service did not describe clears them. */
const PICTURE_FIELDS: Record<AcademyPictureKind, string[]> = {
  logo: ['profilePictureUrl', 'profile_picture_url', 'profile_picture_id', 'profile_picture'],
  cover: ['coverPictureUrl', 'cover_picture_url', 'coverPictureId', 'cover_picture_id'],
};

export const academyPictureMutationKey = (kind: AcademyPictureKind, academyId: number | null | undefined) => [
  ...academyKeys.all(),
  academyId ?? null,
  kind,
];

function requireAcademyId(academyId: number | null | undefined): number {
  if (typeof academyId !== 'number' || !Number.isFinite(academyId) || academyId <= 0) {
    throw new Error(ACADEMY_NOT_FOUND);
  }
  return academyId;
}

/** Presigns, sends the bytes to storage, then attaches the stored picture to the academy. */
export async function uploadAcademyPicture(
  kind: AcademyPictureKind,
  academyId: number | null | undefined,
  localUri: string,
): Promise<Academy | null> {
  const id = requireAcademyId(academyId);
  if (kind === 'logo') {
    const upload = await academiesApi.getAcademyPhotoPresignUrl(id);
    await academiesApi.uploadAcademyPhotoToStorage(upload.presignedUrl, upload.fields, localUri);
    return academiesApi.saveAcademyPhoto(id, upload.photoId);
  }
  const upload = await academiesApi.getAcademyCoverPresignUrl(id);
  await academiesApi.uploadAcademyCoverToStorage(upload.presignedUrl, upload.fields, localUri);
  return academiesApi.saveAcademyCover(id, upload.photoId);
}

function withoutPicture(academy: Academy, kind: AcademyPictureKind): Academy {
  const cleared: Academy = { ...academy };
  // null rather than absent: the cache merges updates into what it holds.
  for (const field of PICTURE_FIELDS[kind]) cleared[field] = null;
  return cleared;
}

/**
 * Deletes the picture and settles on the academy as it now is: the service's answer, else a
 * fresh read, else the held copy without the picture. None at all when nothing is known of it.
 */
export async function deleteAcademyPicture(
  kind: AcademyPictureKind,
  academyId: number | null | undefined,
): Promise<Academy | null> {
  const id = requireAcademyId(academyId);
  const answer =
    kind === 'logo' ? await academiesApi.deleteAcademyPhoto(id) : await academiesApi.deleteAcademyCover(id);
  if (answer) return answer;
  try {
    return await academiesApi.getAcademyById(id);
  } catch (error) {
    console.warn('[AcademyPictures] Reading the academy after the deletion failed', error);
    const held = academyRecord(id);
    return held ? withoutPicture(held, kind) : null;
  }
}

/** The changed academy goes into the profile's cache; the lists and details are read again. */
export async function afterAcademyPictureChange(
  queryClient: QueryClient,
  academyId: number | null | undefined,
  academy: Academy | null,
): Promise<void> {
  if (academy) {
    useProfileStore.getState().mergeAcademy(academy);
    // Screens reading the details see the change even when reading them again fails.
    queryClient.setQueryData(academyKeys.detail(academyId), academy);
  }
  await Promise.all([
    queryClient.invalidateQueries({ queryKey: academyKeys.all() }),
    academy ? queryClient.invalidateQueries({ queryKey: academyKeys.ofUser() }) : null,
  ]);
}

/** What the upload mutations run; the hooks below and the tests share it. */
export function academyPictureUploadOptions(
  queryClient: QueryClient,
  kind: AcademyPictureKind,
  academyId: number | null | undefined,
) {
  return mutationOptions({
    mutationKey: academyPictureMutationKey(kind, academyId),
    mutationFn: (localUri: string) => uploadAcademyPicture(kind, academyId, localUri),
    onSuccess: (academy) => afterAcademyPictureChange(queryClient, academyId, academy),
  });
}

export function academyPictureDeleteOptions(
  queryClient: QueryClient,
  kind: AcademyPictureKind,
  academyId: number | null | undefined,
) {
  return mutationOptions({
    mutationKey: academyPictureMutationKey(kind, academyId),
    mutationFn: () => deleteAcademyPicture(kind, academyId),
    onSuccess: (academy) => afterAcademyPictureChange(queryClient, academyId, academy),
  });
}

function useUploadAcademyPicture(kind: AcademyPictureKind, academyId: number | null | undefined) {
  return useMutation(academyPictureUploadOptions(useQueryClient(), kind, academyId));
}

function useDeleteAcademyPicture(kind: AcademyPictureKind, academyId: number | null | undefined) {
  return useMutation(academyPictureDeleteOptions(useQueryClient(), kind, academyId));
}

export const useUploadAcademyPhoto = (academyId: number | null | undefined) =>
  useUploadAcademyPicture('logo', academyId);
export const useDeleteAcademyPhoto = (academyId: number | null | undefined) =>
  useDeleteAcademyPicture('logo', academyId);
export const useUploadAcademyCoverPhoto = (academyId: number | null | undefined) =>
  useUploadAcademyPicture('cover', academyId);
export const useDeleteAcademyCoverPhoto = (academyId: number | null | undefined) =>
  useDeleteAcademyPicture('cover', academyId);

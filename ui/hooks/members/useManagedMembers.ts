import { useMutation, useQueryClient } from '@tanstack/react-query';
import { memberKeys } from '@/hooks/members/keys';
import { ownerKeys } from '@/hooks/owner/keys';
import { uploadPhotoToStorage } from '@/services/pictureStorage';
import { usersApi, type ManagedMemberFields } from '@/services/usersApi';
import { createThenAttachPhoto } from './createThenAttachPhoto';

/** After any change to a managed member, the rosters, his record and the owner figures refetch. */
function useRefreshMembers() {
  const queryClient = useQueryClient();
  return async (academyId: number) => {
    await Promise.all([
      queryClient.invalidateQueries({ queryKey: memberKeys.users() }),
      queryClient.invalidateQueries({ queryKey: memberKeys.all() }),
      queryClient.invalidateQueries({ queryKey: ownerKeys.summary(academyId) }),
    ]);
  };
}

export function useUpdateManagedUser() {
  const refresh = useRefreshMembers();
  return useMutation({
    mutationFn: ({
      academyId,
      userId,
      fields,
    }: {
      academyId: number;
      userId: number;
      fields: ManagedMemberFields;
    }) => usersApi.updateManagedUser(academyId, userId, fields),
    onSuccess: (_user, { academyId }) => refresh(academyId),
  });
}

export function useDeleteManagedUser() {
  const refresh = useRefreshMembers();
  return useMutation({
    mutationFn: ({ academyId, userId }: { academyId: number; userId: number }) =>
      usersApi.deleteManagedUser(academyId, userId),
    onSuccess: (_nothing, { academyId }) => refresh(academyId),
  });
}

/** Nothing changes until the holder completes the hand-over, so nothing is refreshed. */
export function useTransferManagedAccount() {
  return useMutation({
    mutationFn: ({ academyId, userId, email }: { academyId: number; userId: number; email: string }) =>
      usersApi.transferManagedAccount(academyId, userId, email),
  });
}

/** Presign, storage upload and attach, for a member the academy manages. */
export async function uploadManagedMemberPhoto(academyId: number, userId: number, localUri: string) {
  const upload = await usersApi.getManagedUserPresignedPhotoUrl(academyId, userId);
  await uploadPhotoToStorage(upload.presignedUrl, upload.fields, localUri);
  return usersApi.saveManagedUserProfilePhoto(academyId, userId, upload.photoId);
}

export function useUploadManagedUserPhoto(academyId: number, userId: number) {
  const refresh = useRefreshMembers();
  return useMutation({
    mutationFn: (localUri: string) => uploadManagedMemberPhoto(academyId, userId, localUri),
    onSuccess: () => refresh(academyId),
  });
}

/**
 * Creates a managed member, then sends the photo chosen before he existed. The member is kept
 * when only the photo fails: the answer then carries that failure beside him.
 */
export function useCreateManagedUserWithPhoto() {
  const refresh = useRefreshMembers();
  return useMutation({
    mutationFn: ({
      academyId,
      fields,
      photo,
    }: {
      academyId: number;
      fields: ManagedMemberFields;
      photo: string | null;
    }) =>
      createThenAttachPhoto(
        () => usersApi.createManagedUser(academyId, fields),
        photo === null ? null : (user) => uploadManagedMemberPhoto(academyId, user.id, photo),
      ),
    // Refreshed even when a later step failed: the member exists either way.
    onSettled: (_result, _error, { academyId }) => refresh(academyId),
  });
}

export function useDeleteManagedUserPhoto(academyId: number, userId: number) {
  const refresh = useRefreshMembers();
  return useMutation({
    mutationFn: () => usersApi.deleteManagedUserProfilePhoto(academyId, userId),
    onSuccess: () => refresh(academyId),
  });
}

import { mutationOptions, useMutation, useQueryClient, type QueryClient } from '@tanstack/react-query';
import { memberKeys } from '@/hooks/members/keys';
import type { User } from '@/services/authApi';
import { uploadPhotoToStorage } from '@/services/pictureStorage';
import { usersApi } from '@/services/usersApi';
import { useProfileStore } from '@/stores/profileStore';

export const PROFILE_PHOTO_MUTATION_KEY = ['users', 'me', 'photo'];

/** Presigns, sends the bytes to storage, then attaches the stored picture to the signed-in user. */
export async function uploadProfilePhoto(localUri: string): Promise<User> {
  const upload = await usersApi.getPresignedPhotoUrl();
  await uploadPhotoToStorage(upload.presignedUrl, upload.fields, localUri);
  return usersApi.saveProfilePhoto(upload.photoId);
}

/**
 * Keeps the memberships and academy already held when the photo answer leaves them out: a photo
 * never changes them, and losing them would drop the current academy.
 */
export function mergePhotoAnswer(current: User | null, answer: User): User {
  if (!current || current.id !== answer.id) return answer;
  return {
    ...current,
    ...answer,
    user_roles: answer.user_roles?.length ? answer.user_roles : current.user_roles,
    academy: answer.academy === undefined ? current.academy : answer.academy,
  };
}

/** What the photo mutations run; the hooks below and the tests share it. */
export function profilePhotoUploadOptions(queryClient: QueryClient) {
  return mutationOptions({
    mutationKey: PROFILE_PHOTO_MUTATION_KEY,
    mutationFn: uploadProfilePhoto,
    onSuccess: async (user: User) => {
      const profile = useProfileStore.getState();
      profile.setUser(mergePhotoAnswer(profile.user, user));
      await queryClient.invalidateQueries({ queryKey: memberKeys.all() });
    },
  });
}

export function profilePhotoDeleteOptions(queryClient: QueryClient) {
  return mutationOptions({
    mutationKey: PROFILE_PHOTO_MUTATION_KEY,
    mutationFn: () => usersApi.deleteProfilePhoto(),
    onSuccess: async () => {
      useProfileStore.getState().updateUser({ profilePictureUrl: undefined });
      await queryClient.invalidateQueries({ queryKey: memberKeys.all() });
    },
  });
}

export function useUploadProfilePhoto() {
  return useMutation(profilePhotoUploadOptions(useQueryClient()));
}

export function useDeleteProfilePhoto() {
  return useMutation(profilePhotoDeleteOptions(useQueryClient()));
}

import { Avatar } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import { PictureManager } from '@/components/pictures/PictureManager';
import { useDeleteManagedUserPhoto, useUploadManagedUserPhoto } from '@/hooks/members/useManagedMembers';
import type { User } from '@/services/authApi';

/** Managed members' photos: a square crop sent at 150 × 150. */
export const MEMBER_PHOTO_FORMAT = { aspectRatio: 1, width: 150, height: 150, quality: 0.8 };

/** The photo of a member the academy manages; pressing it changes or deletes it. */
export function ManagedMemberPhoto({
  academyId,
  user,
  size = 72,
}: {
  academyId: number;
  user: User;
  size?: number;
}) {
  const { t } = useTranslation(['profile', 'common']);
  const upload = useUploadManagedUserPhoto(academyId, user.id);
  const remove = useDeleteManagedUserPhoto(academyId, user.id);
  return (
    <PictureManager
      testId="managed-photo-manager"
      frameTestId="managed-photo"
      size={size}
      radius={size / 2}
      badgeIcon={user.profilePictureUrl ? 'edit' : 'photo_camera'}
      jobKey={`managed-photo:${user.id}`}
      stored={user.profilePictureUrl ?? null}
      hideWhileDeleting
      editable
      format={MEMBER_PHOTO_FORMAT}
      upload={upload.mutateAsync}
      remove={() => remove.mutateAsync()}
      uploadedEvent={['managed_user_photo_updated', { user_id: user.id }]}
      texts={{
        title: t('profile:photoManager.actions.title'),
        change: t('profile:photoManager.actions.modifyPhoto'),
        remove: t('profile:photoManager.actions.deletePhoto'),
        cancel: t('common:buttons.cancel'),
        deleteTitle: t('profile:photoManager.delete.title'),
        deleteMessage: t('profile:photoManager.delete.message'),
        deleteAction: t('common:buttons.delete'),
        uploadFailedTitle: t('profile:photoManager.errors.uploadTitle'),
        uploadFailedMessage: t('profile:photoManager.errors.uploadMessage'),
        deleteFailedTitle: t('profile:photoManager.errors.deleteTitle'),
        deleteFailedMessage: t('profile:photoManager.errors.deleteMessage'),
        notAPicture: t('common:photoManager.notAPicture'),
        uploading: t('profile:photoManager.uploading'),
        deleting: t('profile:photoManager.deleting'),
        editHint: t('profile:photoManager.tapToEdit'),
      }}
    >
      {(shown) => (
        <Avatar src={shown ?? undefined} size={size} radius="xl" data-testid="managed-photo-image">
          {`${user.firstName?.[0] ?? ''}${user.lastName?.[0] ?? ''}`}
        </Avatar>
      )}
    </PictureManager>
  );
}

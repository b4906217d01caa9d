import { Avatar } from '@mantine/core';
import { useRouter } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';
import { WithConditionBadge } from '@/components/sportRecords/ConditionBadge';
import { conditionFormSearch } from '@/components/sportRecords/SportRecordRows';
import { beltDisplayColors } from '@/constants/belts';
import { useDeleteProfilePhoto, useUploadProfilePhoto } from '@/hooks/profile/useProfilePhoto';
import type { User } from '@/services/authApi';
import { PictureManager } from './PictureManager';

export const PROFILE_PHOTO_SIZE = 350;
/** A square crop, sent at that size. */
const PHOTO_FORMAT = { aspectRatio: 1, width: PROFILE_PHOTO_SIZE, height: PROFILE_PHOTO_SIZE, quality: 0.8 };

const profilePhotoJobKey = (userId: number) => `profile-photo:${userId}`;

function initialsOf(user: Pick<User, 'firstName' | 'lastName' | 'email'>): string {
  const letters = [user.firstName, user.lastName]
    .map((part) => (typeof part === 'string' ? part.trim().charAt(0) : ''))
    .join('');
  return (letters || user.email?.charAt(0) || '?').toUpperCase();
}

function displayName(user: Pick<User, 'firstName' | 'lastName' | 'email'>): string {
  return [user.firstName, user.lastName].filter(Boolean).join(' ') || user.email || '';
}

/**
 * The user's own photo, else his initials, ringed with his belt's colour. When editing is
 * allowed, pressing it picks, crops and uploads a new photo, or deletes the current one.
 */
export function ProfilePhotoManager({
  user,
  size = 120,
  editable = true,
}: {
  user: User;
  size?: number;
  editable?: boolean;
}) {
  const { t } = useTranslation(['profile', 'common']);
  const router = useRouter();
  const upload = useUploadProfilePhoto();
  const remove = useDeleteProfilePhoto();
  const [primary, secondary] = user.beltColor
    ? beltDisplayColors(user.beltColor)
    : ['var(--mantine-color-default-border)'];
  const ring = Math.max(3, Math.round(size / 30));
  const inner = size - ring * 2;

  return (
    <WithConditionBadge
      condition={user.condition}
      size={size >= 100 ? 'overlay-large' : size >= 56 ? 'overlay-medium' : 'overlay-small'}
      onPress={() =>
        void router.navigate({
          to: '/condition-form' as '/',
          search: conditionFormSearch(user.id, user.condition, user.conditionDescription) as never,
        })
      }
    >
      <PictureManager
        testId="profile-photo-manager"
        frameTestId="profile-photo"
        size={size}
        radius={size}
        badgeIcon="photo_camera"
        jobKey={profilePhotoJobKey(user.id)}
        stored={user.profilePictureUrl || null}
        // A deletion hides the photo at once; an upload shows the new one at once.
        hideWhileDeleting
        editable={editable}
        format={PHOTO_FORMAT}
        upload={upload.mutateAsync}
        remove={() => remove.mutateAsync()}
        uploadedEvent={['profile_photo_updated']}
        texts={{
          title: t('photoManager.actions.title'),
          change: t('photoManager.actions.modifyPhoto'),
          remove: t('photoManager.actions.deletePhoto'),
          cancel: t('photoManager.actions.cancel'),
          deleteTitle: t('photoManager.delete.title'),
          deleteMessage: t('photoManager.delete.message'),
          deleteAction: t('common:buttons.delete'),
          uploadFailedTitle: t('photoManager.errors.uploadTitle'),
          uploadFailedMessage: t('photoManager.errors.uploadMessage'),
          deleteFailedTitle: t('photoManager.errors.deleteTitle'),
          deleteFailedMessage: t('photoManager.errors.deleteMessage'),
          notAPicture: t('common:photoManager.notAPicture'),
          uploading: t('photoManager.uploading'),
          deleting: t('photoManager.deleting'),
          editHint: t('photoManager.tapToEdit'),
        }}
      >
        {(shown) => (
          <div
            style={{
              width: size,
              height: size,
              borderRadius: '50%',
              padding: ring,
              background: secondary ? `linear-gradient(90deg, ${primary} 50%, ${secondary} 50%)` : primary,
            }}
          >
            <Avatar
              src={shown}
              alt={displayName(user)}
              size={inner}
              radius={inner}
              color="initials"
              name={displayName(user) || undefined}
              styles={{ root: { fontSize: inner / 3 } }}
              data-testid="profile-photo-image"
            >
              {initialsOf(user)}
            </Avatar>
          </div>
        )}
      </PictureManager>
    </WithConditionBadge>
  );
}

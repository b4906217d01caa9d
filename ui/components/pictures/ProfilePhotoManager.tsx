import { Avatar, Stack } from '@mantine/core';
import { useRouter } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';
import { beltDisplayColors } from '@/constants/belts';
import { useDeleteProfilePhoto, useUploadProfilePhoto } from '@/hooks/profile/useProfilePhoto';
import { analytics } from '@/lib/analytics';
import { showAlert } from '@/lib/alerts';
import type { User } from '@/services/authApi';
import { NotAPictureError } from '@/utils/picturePicker';
import { EditBadge, PictureCaption, PictureFrame } from './PictureFrame';
import { usePictureJob } from './pictureJobs';
import { choosePicture, deleteWithJob, messageOf, uploadWithPreview } from './pictureSequence';

export const PROFILE_PHOTO_SIZE = 350;
const PHOTO_QUALITY = 0.8;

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
  const jobKey = profilePhotoJobKey(user.id);
  const job = usePictureJob(jobKey);
  const busy = job !== null;

  const stored = user.profilePictureUrl || null;
  // A deletion hides the photo at once; an upload shows the new one at once.
  const shown = job ? job.preview : stored;

  const [primary, secondary] = user.beltColor
    ? beltDisplayColors(user.beltColor)
    : ['var(--mantine-color-default-border)'];
  const ring = Math.max(3, Math.round(size / 30));
  const inner = size - ring * 2;

  const uploadFailed = (error: unknown) =>
    showAlert({
      title: t('photoManager.errors.uploadTitle'),
      message: messageOf(error) ?? t('photoManager.errors.uploadMessage'),
    });

  const pickAndUpload = async () => {
    let local: string | null;
    try {
      local = await choosePicture(
        {
          aspectRatio: 1,
          title: t('photoManager.actions.title'),
          width: PROFILE_PHOTO_SIZE,
          height: PROFILE_PHOTO_SIZE,
          quality: PHOTO_QUALITY,
        },
        () => void router.navigate({ to: '/image-cropper' }),
      );
    } catch (error) {
      uploadFailed(
        error instanceof NotAPictureError ? new Error(t('common:photoManager.notAPicture')) : error,
      );
      return;
    }
    if (!local) return;
    const uploaded = await uploadWithPreview(
      jobKey,
      local,
      upload.mutateAsync,
      (saved) => saved.profilePictureUrl,
      uploadFailed,
    );
    if (uploaded) analytics.track('profile_photo_updated');
  };

  const confirmDelete = () =>
    showAlert({
      title: t('photoManager.delete.title'),
      message: t('photoManager.delete.message'),
      buttons: [
        { text: t('photoManager.actions.cancel'), style: 'cancel' },
        {
          text: t('common:buttons.delete'),
          style: 'destructive',
          onPress: () =>
            void deleteWithJob(
              jobKey,
              () => remove.mutateAsync(),
              (error) =>
                showAlert({
                  title: t('photoManager.errors.deleteTitle'),
                  message: messageOf(error) ?? t('photoManager.errors.deleteMessage'),
                }),
            ),
        },
      ],
    });

  const press = () => {
    if (!stored) {
      void pickAndUpload();
      return;
    }
    showAlert({
      title: t('photoManager.actions.title'),
      buttons: [
        { text: t('photoManager.actions.modifyPhoto'), onPress: () => void pickAndUpload() },
        // The confirmation waits for this alert to close: alerts show one at a time.
        { text: t('photoManager.actions.deletePhoto'), style: 'destructive', onPress: confirmDelete },
        { text: t('photoManager.actions.cancel'), style: 'cancel' },
      ],
    });
  };

  let caption: string | null = null;
  if (job?.phase === 'uploading') caption = t('photoManager.uploading');
  else if (job?.phase === 'deleting') caption = t('photoManager.deleting');
  else if (editable) caption = t('photoManager.tapToEdit');

  return (
    <Stack gap={6} align="center" data-testid="profile-photo-manager">
      <PictureFrame
        size={size}
        radius={size}
        label={t('photoManager.actions.title')}
        busy={busy}
        disabled={!editable}
        onPress={press}
        testId="profile-photo"
        badge={editable ? <EditBadge icon="photo_camera" size={size} /> : null}
      >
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
      </PictureFrame>
      {caption && <PictureCaption text={caption} />}
    </Stack>
  );
}

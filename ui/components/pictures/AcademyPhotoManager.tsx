import { Box, Image, Stack } from '@mantine/core';
import { useRouter } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';
import { useDeleteAcademyPhoto, useUploadAcademyPhoto } from '@/hooks/academies/useAcademyPictures';
import { analytics } from '@/lib/analytics';
import { showAlert } from '@/lib/alerts';
import type { Academy } from '@/services/academiesApi';
import { NotAPictureError } from '@/utils/picturePicker';
import { EditBadge, PictureCaption, PictureFrame } from './PictureFrame';
import { usePictureJob } from './pictureJobs';
import { choosePicture, deleteWithJob, messageOf, uploadWithPreview } from './pictureSequence';

export const ACADEMY_LOGO_SIZE = 300;
const LOGO_QUALITY = 0.8;

/** First letter of each word of the name, the first two, in capitals. */
export function academyInitials(name: string | null | undefined): string {
  const words = (name ?? '').trim().split(/\s+/).filter(Boolean);
  return (
    words
      .map((word) => word.charAt(0))
      .slice(0, 2)
      .join('')
      .toUpperCase() || '?'
  );
}

export const logoRadius = (size: number) => Math.max(12, size / 5);

export const academyLogoJobKey = (academyId: number) => `academy-logo:${academyId}`;

/** The academy's logo, else its initials, on a rounded square; pressing changes or deletes it. */
export function AcademyPhotoManager({
  academy,
  size = 120,
  showEditButton = true,
}: {
  academy: Academy;
  size?: number;
  showEditButton?: boolean;
}) {
  const { t } = useTranslation('common');
  const router = useRouter();
  const upload = useUploadAcademyPhoto(academy.id);
  const remove = useDeleteAcademyPhoto(academy.id);
  const jobKey = academyLogoJobKey(academy.id);
  const job = usePictureJob(jobKey);
  const busy = job !== null;

  const stored = academy.profilePictureUrl || academy.profile_picture_url || null;
  const shown = job?.phase === 'uploading' ? job.preview : stored;
  const radius = logoRadius(size);

  const uploadFailed = (error: unknown) =>
    showAlert({
      title: t('photoManager.uploadError.title'),
      message: messageOf(error) ?? t('photoManager.uploadError.message'),
    });

  const pickAndUpload = async () => {
    let local: string | null;
    try {
      local = await choosePicture(
        {
          aspectRatio: 1,
          title: t('photoManager.actionTitle'),
          width: ACADEMY_LOGO_SIZE,
          height: ACADEMY_LOGO_SIZE,
          quality: LOGO_QUALITY,
        },
        () => void router.navigate({ to: '/image-cropper' }),
      );
    } catch (error) {
      uploadFailed(error instanceof NotAPictureError ? new Error(t('photoManager.notAPicture')) : error);
      return;
    }
    if (!local) return;
    const uploaded = await uploadWithPreview(
      jobKey,
      local,
      upload.mutateAsync,
      (saved) => saved?.profilePictureUrl,
      uploadFailed,
    );
    if (uploaded) analytics.track('academy_logo_updated', { academy_id: academy.id });
  };

  const confirmDelete = () =>
    showAlert({
      title: t('photoManager.delete.title'),
      message: t('photoManager.delete.message'),
      buttons: [
        { text: t('buttons.cancel'), style: 'cancel' },
        {
          text: t('photoManager.delete.action'),
          style: 'destructive',
          onPress: () =>
            void deleteWithJob(
              jobKey,
              () => remove.mutateAsync(),
              (error) =>
                // These two texts are fixed, whatever the interface language.
                showAlert({
                  title: 'Erreur',
                  message: messageOf(error) ?? 'Une erreur est survenue lors de la suppression.',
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
      title: t('photoManager.actionTitle'),
      message: t('photoManager.actions.chooseAction'),
      buttons: [
        { text: t('photoManager.actions.editLogo'), onPress: () => void pickAndUpload() },
        // The confirmation waits for this alert to close: alerts show one at a time.
        { text: t('photoManager.actions.deleteLogo'), style: 'destructive', onPress: confirmDelete },
        { text: t('buttons.cancel'), style: 'cancel' },
      ],
    });
  };

  let caption: string | null = null;
  if (job?.phase === 'uploading') caption = t('photoManager.uploading');
  else if (job?.phase === 'deleting') caption = t('photoManager.deleting');
  else if (showEditButton) caption = t('photoManager.editHint');

  return (
    <Stack gap={6} align="center" data-testid="academy-photo-manager">
      <PictureFrame
        size={size}
        radius={radius}
        label={t('photoManager.actionTitle')}
        busy={busy}
        disabled={!showEditButton}
        onPress={press}
        testId="academy-logo"
        badge={showEditButton ? <EditBadge icon={stored ? 'edit' : 'photo_camera'} size={size} /> : null}
      >
        {shown ? (
          <Image
            src={shown}
            alt={academy.name}
            w={size}
            h={size}
            fit="cover"
            data-testid="academy-logo-image"
          />
        ) : (
          <Box
            style={{
              width: size,
              height: size,
              display: 'flex',
              alignItems: 'center',
              justifyContent: 'center',
              background: 'var(--mantine-primary-color-light)',
              color: 'var(--mantine-primary-color-light-color)',
              fontWeight: 700,
              fontSize: Math.round(size / 2.8),
            }}
          >
            {academyInitials(academy.name)}
          </Box>
        )}
      </PictureFrame>
      {caption && <PictureCaption text={caption} />}
    </Stack>
  );
}

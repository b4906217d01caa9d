import { Box, Image } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import { useDeleteAcademyPhoto, useUploadAcademyPhoto } from '@/hooks/academies/useAcademyPictures';
import type { Academy } from '@/services/academiesApi';
import { PictureManager } from './PictureManager';

export const ACADEMY_LOGO_SIZE = 300;
/** A square crop, sent at that size. */
const LOGO_FORMAT = { aspectRatio: 1, width: ACADEMY_LOGO_SIZE, height: ACADEMY_LOGO_SIZE, quality: 0.8 };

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
  const upload = useUploadAcademyPhoto(academy.id);
  const remove = useDeleteAcademyPhoto(academy.id);
  const stored = academy.profilePictureUrl || academy.profile_picture_url || null;
  return (
    <PictureManager
      testId="academy-photo-manager"
      frameTestId="academy-logo"
      size={size}
      radius={logoRadius(size)}
      badgeIcon={stored ? 'edit' : 'photo_camera'}
      jobKey={academyLogoJobKey(academy.id)}
      stored={stored}
      // The logo stays until its deletion is done.
      hideWhileDeleting={false}
      editable={showEditButton}
      format={LOGO_FORMAT}
      upload={upload.mutateAsync}
      remove={() => remove.mutateAsync()}
      uploadedEvent={['academy_logo_updated', { academy_id: academy.id }]}
      texts={{
        title: t('photoManager.actionTitle'),
        menuMessage: t('photoManager.actions.chooseAction'),
        change: t('photoManager.actions.editLogo'),
        remove: t('photoManager.actions.deleteLogo'),
        cancel: t('buttons.cancel'),
        deleteTitle: t('photoManager.delete.title'),
        deleteMessage: t('photoManager.delete.message'),
        deleteAction: t('photoManager.delete.action'),
        uploadFailedTitle: t('photoManager.uploadError.title'),
        uploadFailedMessage: t('photoManager.uploadError.message'),
        // These two texts are fixed, whatever the interface language.
        deleteFailedTitle: 'Erreur',
        deleteFailedMessage: 'Une erreur est survenue lors de la suppression.',
        notAPicture: t('photoManager.notAPicture'),
        uploading: t('photoManager.uploading'),
        deleting: t('photoManager.deleting'),
        editHint: t('photoManager.editHint'),
      }}
    >
      {(shown) =>
        shown ? (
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
        )
      }
    </PictureManager>
  );
}

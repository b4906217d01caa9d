import { Box, Image, Stack, Text } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import { Icon } from '@/components/Icon';
import { useDeleteAcademyCoverPhoto, useUploadAcademyCoverPhoto } from '@/hooks/academies/useAcademyPictures';
import type { Academy } from '@/services/academyTypes';
import { PictureManager } from './PictureManager';

/** The cover of the public page's hero: 16:9, sent 1200 px wide. */
export const ACADEMY_COVER_WIDTH = 1200;
const COVER_RATIO = 16 / 9;
const COVER_FORMAT = {
  aspectRatio: COVER_RATIO,
  width: ACADEMY_COVER_WIDTH,
  height: Math.round(ACADEMY_COVER_WIDTH / COVER_RATIO),
  quality: 0.8,
};

export const academyCoverJobKey = (academyId: number) => `academy-cover:${academyId}`;

/** The academy's cover in a 16:9 frame `width` wide: a press picks, crops and uploads one. */
export function AcademyCoverManager({ academy, width }: { academy: Academy; width: number }) {
  const { t } = useTranslation(['owner', 'common']);
  const upload = useUploadAcademyCoverPhoto(academy.id);
  const remove = useDeleteAcademyCoverPhoto(academy.id);
  const stored = academy.coverPictureUrl || null;
  const height = Math.round(width / COVER_RATIO);
  return (
    <PictureManager
      testId="academy-cover-manager"
      frameTestId="academy-cover"
      size={width}
      height={height}
      radius={12}
      badgeIcon={stored ? 'edit' : 'photo_camera'}
      jobKey={academyCoverJobKey(academy.id)}
      stored={stored}
      hideWhileDeleting={false}
      editable
      format={COVER_FORMAT}
      // The manager waits for the answer's picture under the name its logo and photos use.
      upload={async (uri) => ({
        profilePictureUrl: (await upload.mutateAsync(uri))?.coverPictureUrl ?? null,
      })}
      remove={() => remove.mutateAsync()}
      uploadedEvent={['academy_cover_updated', { academy_id: academy.id }]}
      texts={{
        title: t('publicPage.coverLabel'),
        change: t('publicPage.cover.change'),
        remove: t('publicPage.cover.remove'),
        cancel: t('common:buttons.cancel'),
        deleteTitle: t('publicPage.cover.remove'),
        deleteMessage: t('publicPage.cover.deleteMessage'),
        deleteAction: t('common:photoManager.delete.action'),
        uploadFailedTitle: t('common:photoManager.uploadError.title'),
        uploadFailedMessage: t('common:photoManager.uploadError.message'),
        deleteFailedTitle: t('common:errors.title'),
        deleteFailedMessage: t('publicPage.cover.deleteFailed'),
        notAPicture: t('common:photoManager.notAPicture'),
        uploading: t('common:photoManager.uploading'),
        deleting: t('common:photoManager.deleting'),
        editHint: t('publicPage.cover.hint'),
      }}
    >
      {(shown) =>
        shown ? (
          <Image src={shown} alt="" w={width} h={height} fit="cover" data-testid="academy-cover-image" />
        ) : (
          <Box
            w={width}
            h={height}
            style={{
              display: 'flex',
              alignItems: 'center',
              justifyContent: 'center',
              background: 'var(--mantine-color-default-hover)',
              border: '2px dashed var(--mantine-color-default-border)',
              borderRadius: 12,
            }}
          >
            <Stack gap={4} align="center">
              <Icon name="add_photo_alternate" />
              <Text size="sm" c="dimmed">
                {t('publicPage.cover.add')}
              </Text>
            </Stack>
          </Box>
        )
      }
    </PictureManager>
  );
}

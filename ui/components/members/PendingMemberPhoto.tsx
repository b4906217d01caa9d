import { Avatar, Stack } from '@mantine/core';
import { useRouter } from '@tanstack/react-router';
import { useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { EditBadge, PictureCaption, PictureFrame } from '@/components/pictures/PictureFrame';
import { choosePicture, messageOf } from '@/components/pictures/pictureSequence';
import { showAlert } from '@/lib/alerts';
import { releasePictureUrl } from '@/utils/imageCrop';
import { NotAPictureError } from '@/utils/picturePicker';
import { MEMBER_PHOTO_FORMAT } from './ManagedMemberPhoto';

const SIZE = 96;

/**
 * The photo of a managed member who does not exist yet: picked and cropped like any member's
 * photo, but only kept here as a local picture until the member has been created.
 */
export function PendingMemberPhoto({
  photo,
  onChange,
  initials,
}: {
  photo: string | null;
  onChange(photo: string | null): void;
  initials: string;
}) {
  const { t } = useTranslation(['profile', 'common']);
  const router = useRouter();
  // The picture is the form's until it is sent; one left behind by a closed form is released.
  const kept = useRef(photo);
  useEffect(() => {
    kept.current = photo;
  }, [photo]);
  useEffect(() => () => releasePictureUrl(kept.current), []);

  const replace = (next: string | null) => {
    if (photo && photo !== next) releasePictureUrl(photo);
    onChange(next);
  };

  const pick = async () => {
    try {
      const local = await choosePicture(
        { ...MEMBER_PHOTO_FORMAT, title: t('profile:photoManager.cropTitle') },
        () => void router.navigate({ to: '/image-cropper' }),
      );
      if (local) replace(local);
    } catch (error) {
      showAlert({
        title: t('profile:photoManager.errors.uploadTitle'),
        message:
          error instanceof NotAPictureError
            ? t('common:photoManager.notAPicture')
            : (messageOf(error) ?? t('profile:photoManager.errors.uploadMessage')),
      });
    }
  };

  const press = () => {
    if (!photo) {
      void pick();
      return;
    }
    showAlert({
      title: t('profile:photoManager.actions.title'),
      message: t('profile:photoManager.actions.chooseAction'),
      buttons: [
        { text: t('profile:photoManager.actions.modifyPhoto'), onPress: () => void pick() },
        // Nothing is stored yet: dropping the picture needs no confirmation.
        {
          text: t('profile:photoManager.actions.deletePhoto'),
          style: 'destructive',
          onPress: () => replace(null),
        },
        { text: t('common:buttons.cancel'), style: 'cancel' },
      ],
    });
  };

  return (
    <Stack gap={6} align="center" data-testid="pending-photo-manager">
      <PictureFrame
        size={SIZE}
        radius={SIZE / 2}
        label={t('profile:photoManager.actions.title')}
        busy={false}
        disabled={false}
        onPress={press}
        testId="pending-photo"
        badge={<EditBadge icon={photo ? 'edit' : 'photo_camera'} size={SIZE} />}
      >
        <Avatar src={photo ?? undefined} size={SIZE} radius="xl" data-testid="pending-photo-image">
          {initials}
        </Avatar>
      </PictureFrame>
      <PictureCaption text={t('profile:photoManager.tapToEdit')} />
    </Stack>
  );
}

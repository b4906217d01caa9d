import { Box, Button, Group, Slider, Stack, Text, Title } from '@mantine/core';
import { createFileRoute } from '@tanstack/react-router';
import { useCallback, useEffect, useRef, useState } from 'react';
import Cropper, { type Area, type Point } from 'react-easy-crop';
import { useTranslation } from 'react-i18next';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { useImageCropperStore } from '@/stores/imageCropperStore';
import { cropImage } from '@/utils/imageCrop';

export const Route = createFileRoute('/image-cropper')({
  staticData: { modal: true },
  component: ImageCropperScreen,
});

const FRAME_HEIGHT = 350;
const CENTRE: Point = { x: 0, y: 0 };

// Screens showing the cropper; StrictMode mounts a screen twice, so leaving is judged a tick later.
let shownCroppers = 0;

function ImageCropperScreen() {
  const { t } = useTranslation('common');
  const closeModal = useCloseModal('/');
  const imageUri = useImageCropperStore((state) => state.imageUri);
  const isOpen = useImageCropperStore((state) => state.isOpen);
  const aspectRatio = useImageCropperStore((state) => state.aspectRatio);
  const title = useImageCropperStore((state) => state.title);

  const [crop, setCrop] = useState<Point>(CENTRE);
  const [zoom, setZoom] = useState(1);
  const [area, setArea] = useState<Area | null>(null);
  const [busy, setBusy] = useState(false);
  const dismissed = useRef(false);

  const dismiss = useCallback(() => {
    if (dismissed.current) return;
    dismissed.current = true;
    closeModal();
  }, [closeModal]);

  // A fresh picture starts centred, unzoomed and without a rectangle. The last picture stays
  // drawn while the screen goes away after the state was closed.
  const [shownUri, setShownUri] = useState(imageUri);
  if (imageUri && shownUri !== imageUri) {
    setShownUri(imageUri);
    setCrop(CENTRE);
    setZoom(1);
    setArea(null);
  }

  useEffect(() => {
    if (!isOpen || !imageUri) dismiss();
  }, [isOpen, imageUri, dismiss]);

  // Leaving by the browser's own back button counts as cancelling, so the caller is not left waiting.
  useEffect(() => {
    shownCroppers += 1;
    const uri = useImageCropperStore.getState().imageUri;
    return () => {
      shownCroppers -= 1;
      setTimeout(() => {
        const state = useImageCropperStore.getState();
        if (shownCroppers > 0 || !state.isOpen || state.imageUri !== uri) return;
        state.onCancel?.();
        state.close();
      }, 0);
    };
  }, []);

  const cancel = useCallback(() => {
    if (busy) return;
    const state = useImageCropperStore.getState();
    state.onCancel?.();
    state.close();
    dismiss();
  }, [busy, dismiss]);

  const confirm = async () => {
    const state = useImageCropperStore.getState();
    if (!area || busy || !state.imageUri) return;
    setBusy(true);
    let result = state.imageUri;
    try {
      result = await cropImage(state.imageUri, area, 0.9);
    } catch (error) {
      console.warn('[ImageCropper] Cropping failed, the whole picture is used', error);
    }
    state.onCrop?.(result);
    useImageCropperStore.getState().close();
    dismiss();
  };

  const heading = title || t('imageCropper.title');

  return (
    <ModalFrame onClose={cancel} label={heading}>
      <Stack gap="md">
        <Title order={3}>{heading}</Title>
        <Box
          data-testid="image-cropper-frame"
          style={{
            position: 'relative',
            height: FRAME_HEIGHT,
            borderRadius: 12,
            overflow: 'hidden',
            background: 'var(--mantine-color-dark-8)',
          }}
        >
          {shownUri && (
            <Cropper
              image={shownUri}
              crop={crop}
              zoom={zoom}
              minZoom={1}
              maxZoom={3}
              aspect={aspectRatio}
              showGrid
              onCropChange={setCrop}
              onZoomChange={setZoom}
              onCropComplete={(_, pixels) => setArea(pixels)}
              style={{
                cropAreaStyle: { border: '2px solid var(--mantine-primary-color-filled)' },
              }}
            />
          )}
        </Box>
        <Stack gap={4}>
          <Text fw={600} size="sm" id="image-cropper-zoom">
            {t('imageCropper.zoom')}
          </Text>
          <Group gap="sm" wrap="nowrap">
            <Text size="sm" c="dimmed">
              {t('imageCropper.zoom1x')}
            </Text>
            <Slider
              style={{ flex: 1 }}
              min={1}
              max={3}
              step={0.1}
              value={zoom}
              onChange={setZoom}
              label={(value) => `${value.toFixed(1)}×`}
              thumbProps={{ 'aria-labelledby': 'image-cropper-zoom' }}
            />
            <Text size="sm" c="dimmed">
              {t('imageCropper.zoom3x')}
            </Text>
          </Group>
        </Stack>
        <Group justify="flex-end" gap="sm">
          <Button variant="default" onClick={cancel} disabled={busy}>
            {t('buttons.cancel')}
          </Button>
          <Button onClick={() => void confirm()} disabled={!area} loading={busy}>
            {t('buttons.confirm')}
          </Button>
        </Group>
      </Stack>
    </ModalFrame>
  );
}

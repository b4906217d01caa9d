import { useImageCropperStore } from '@/stores/imageCropperStore';
import { releasePictureUrl, resizeImage } from '@/utils/imageCrop';
import { pickPicture } from '@/utils/picturePicker';
import { usePictureJobs } from './pictureJobs';

export interface PictureFormat {
  /** Width divided by height of the crop frame. */
  aspectRatio: number;
  /** The cropper's header. */
  title: string;
  width: number;
  /** Left out to keep the cropped picture's proportions. */
  height?: number;
  quality: number;
}

/** Hands the picture to the cropper screen; resolves with the crop, or nothing when cancelled. */
export function cropWithCropper(
  imageUri: string,
  format: Pick<PictureFormat, 'aspectRatio' | 'title'>,
  openCropper: () => void,
): Promise<string | null> {
  return new Promise((resolve) => {
    useImageCropperStore.getState().open({
      imageUri,
      aspectRatio: format.aspectRatio,
      title: format.title,
      onCrop: resolve,
      onCancel: () => resolve(null),
    });
    openCropper();
  });
}

/**
 * Picks a picture, has the user crop it and brings it to the caller's size and quality. Resolves
 * to the local address of the picture to upload, or nothing when the user gave up. Every
 * intermediate picture is released on the way.
 *
 * Must be called while handling the user's press (the picker needs it).
 */
export async function choosePicture(format: PictureFormat, openCropper: () => void): Promise<string | null> {
  const picked = await pickPicture();
  if (!picked) return null;
  const cropped = await cropWithCropper(picked, format, openCropper);
  if (cropped !== picked) releasePictureUrl(picked);
  if (!cropped) return null;
  try {
    const resized = await resizeImage(cropped, format.width, format.height, format.quality);
    releasePictureUrl(cropped);
    return resized;
  } catch (error) {
    console.warn('[Pictures] Resizing failed, the cropped picture is sent as it is', error);
    return cropped;
  }
}

/** Resolves once the picture at `address` is in the browser's cache, or after `timeoutMs`. */
function preload(address: string, timeoutMs = 5000): Promise<void> {
  return new Promise((resolve) => {
    const image = new Image();
    const timer = setTimeout(resolve, timeoutMs);
    const done = () => {
      clearTimeout(timer);
      resolve();
    };
    image.onload = done;
    image.onerror = done;
    image.src = address;
  });
}

/**
 * Shows `localUri` at once under `key` while `upload` runs. On success the stored picture is
 * loaded before the local one goes away, so the picture does not blink; on failure the local
 * one is dropped and `onError` told. Either way the local picture is released. Resolves to
 * whether the upload succeeded.
 */
export async function uploadWithPreview<T>(
  key: string,
  localUri: string,
  upload: (localUri: string) => Promise<T>,
  storedPictureOf: (result: T) => string | null | undefined,
  onError: (error: unknown) => void,
): Promise<boolean> {
  const jobs = usePictureJobs.getState();
  jobs.start(key, { phase: 'uploading', preview: localUri });
  try {
    const result = await upload(localUri);
    const stored = storedPictureOf(result);
    if (stored) await preload(stored);
    return true;
  } catch (error) {
    onError(error);
    return false;
  } finally {
    usePictureJobs.getState().finish(key);
  }
}

/** Runs `remove` with the picture hidden under `key`; on failure the picture comes back. */
export async function deleteWithJob(
  key: string,
  remove: () => Promise<unknown>,
  onError: (error: unknown) => void,
): Promise<void> {
  usePictureJobs.getState().start(key, { phase: 'deleting', preview: null });
  try {
    await remove();
  } catch (error) {
    onError(error);
  } finally {
    usePictureJobs.getState().finish(key);
  }
}

/** A failure's own message when it has one. */
export function messageOf(error: unknown): string | null {
  return error instanceof Error && error.message ? error.message : null;
}

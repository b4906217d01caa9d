import { beforeEach, describe, expect, it, vi } from 'vitest';
import { usePictureJobs } from '@/components/pictures/pictureJobs';
import { choosePicture, uploadWithPreview } from '@/components/pictures/pictureSequence';
import { useImageCropperStore } from '@/stores/imageCropperStore';
import { releasePictureUrl, resizeImage } from '@/utils/imageCrop';
import { pickPicture } from '@/utils/picturePicker';

vi.mock('@/utils/picturePicker', () => ({ pickPicture: vi.fn() }));
vi.mock('@/utils/imageCrop', () => ({ resizeImage: vi.fn(), releasePictureUrl: vi.fn() }));

const LOGO = { aspectRatio: 1, title: 'Academy logo', width: 300, height: 300, quality: 0.8 };

/** The cropper screen's part: confirm with a crop, cancel, or nothing yet. */
function cropperAnswers(answer: { crop: string } | 'cancel') {
  return vi.fn(() => {
    const state = useImageCropperStore.getState();
    if (answer === 'cancel') state.onCancel?.();
    else state.onCrop?.(answer.crop);
    state.close();
  });
}

beforeEach(() => {
  vi.mocked(pickPicture).mockReset();
  vi.mocked(resizeImage).mockReset();
  vi.mocked(releasePictureUrl).mockReset();
  useImageCropperStore.getState().close();
});

describe('choosing a picture', () => {
  it('gives up quietly when the chooser is dismissed', async () => {
    vi.mocked(pickPicture).mockResolvedValue(null);
    const openCropper = vi.fn();
    await expect(choosePicture(LOGO, openCropper)).resolves.toBeNull();
    expect(openCropper).not.toHaveBeenCalled();
  });

  it('hands the picture to the cropper with the caller ratio and title, and releases it on cancel', async () => {
    vi.mocked(pickPicture).mockResolvedValue('blob:picked');
    const openCropper = vi.fn(() => {
      expect(useImageCropperStore.getState()).toMatchObject({
        isOpen: true,
        imageUri: 'blob:picked',
        aspectRatio: 1,
        title: 'Academy logo',
      });
      cropperAnswers('cancel')();
    });
    await expect(choosePicture(LOGO, openCropper)).resolves.toBeNull();
    expect(releasePictureUrl).toHaveBeenCalledWith('blob:picked');
    expect(resizeImage).not.toHaveBeenCalled();
  });

  it('resizes the crop to the caller size and releases every intermediate picture', async () => {
    vi.mocked(pickPicture).mockResolvedValue('blob:picked');
    vi.mocked(resizeImage).mockResolvedValue('blob:resized');
    await expect(choosePicture(LOGO, cropperAnswers({ crop: 'blob:cropped' }))).resolves.toBe('blob:resized');
    expect(resizeImage).toHaveBeenCalledWith('blob:cropped', 300, 300, 0.8);
    expect(vi.mocked(releasePictureUrl).mock.calls.flat()).toEqual(['blob:picked', 'blob:cropped']);
  });

  it('sends the crop as it is when resizing fails', async () => {
    vi.mocked(pickPicture).mockResolvedValue('blob:picked');
    vi.mocked(resizeImage).mockRejectedValue(new Error('no canvas'));
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    await expect(choosePicture(LOGO, cropperAnswers({ crop: 'blob:cropped' }))).resolves.toBe('blob:cropped');
    expect(vi.mocked(releasePictureUrl).mock.calls.flat()).toEqual(['blob:picked']);
  });

  it('keeps the picked picture when the cropper could not crop it and handed it back', async () => {
    vi.mocked(pickPicture).mockResolvedValue('blob:picked');
    vi.mocked(resizeImage).mockResolvedValue('blob:resized');
    await choosePicture(LOGO, cropperAnswers({ crop: 'blob:picked' }));
    expect(resizeImage).toHaveBeenCalledWith('blob:picked', 300, 300, 0.8);
  });
});

describe('uploading with a preview', () => {
  it('shows the picture while it uploads, then drops and releases it', async () => {
    let finish!: () => void;
    const upload = vi.fn(() => new Promise<null>((resolve) => (finish = () => resolve(null))));
    const done = uploadWithPreview('logo:1', 'blob:new', upload, () => null, vi.fn());
    expect(usePictureJobs.getState().jobs['logo:1']).toEqual({ phase: 'uploading', preview: 'blob:new' });
    finish();
    await done;
    expect(usePictureJobs.getState().jobs['logo:1']).toBeUndefined();
    expect(releasePictureUrl).toHaveBeenCalledWith('blob:new');
  });

  it('reports the failure and reverts to the stored picture', async () => {
    const onError = vi.fn();
    const failure = new Error('Upload failed: 403 Forbidden - denied');
    await uploadWithPreview(
      'logo:2',
      'blob:new',
      () => Promise.reject(failure),
      () => null,
      onError,
    );
    expect(onError).toHaveBeenCalledWith(failure);
    expect(usePictureJobs.getState().jobs['logo:2']).toBeUndefined();
    expect(releasePictureUrl).toHaveBeenCalledWith('blob:new');
  });
});

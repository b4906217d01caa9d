import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useImageCropperStore } from '@/stores/imageCropperStore';

const store = () => useImageCropperStore.getState();

describe('image cropper state', () => {
  beforeEach(() => store().close());

  it('starts closed, and open sets every field with a square frame by default', () => {
    expect(store()).toMatchObject({ isOpen: false, imageUri: null, aspectRatio: 1, onCrop: null });
    const onCrop = vi.fn();
    store().open({ imageUri: 'blob:a', title: 'Logo', onCrop });
    expect(store()).toMatchObject({
      isOpen: true,
      imageUri: 'blob:a',
      aspectRatio: 1,
      title: 'Logo',
      onCancel: null,
    });
    store().onCrop?.('blob:b');
    expect(onCrop).toHaveBeenCalledWith('blob:b');
  });

  it('close resets every field, and a second opening replaces the first caller', () => {
    const first = { onCrop: vi.fn(), onCancel: vi.fn() };
    const second = { onCrop: vi.fn() };
    store().open({ imageUri: 'blob:a', aspectRatio: 16 / 9, title: 'Cover', ...first });
    store().open({ imageUri: 'blob:c', ...second });
    expect(store()).toMatchObject({ imageUri: 'blob:c', aspectRatio: 1, title: undefined, onCancel: null });
    expect(store().onCrop).toBe(second.onCrop);

    store().close();
    expect(store()).toMatchObject({
      isOpen: false,
      imageUri: null,
      aspectRatio: 1,
      title: undefined,
      onCrop: null,
      onCancel: null,
    });
    expect(first.onCancel).not.toHaveBeenCalled();
  });
});

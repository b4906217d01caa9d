import { create } from 'zustand';

export interface ImageCropperRequest {
  /** The local address of the picture to crop. */
  imageUri: string;
  /** Width divided by height of the crop frame. */
  aspectRatio?: number;
  title?: string;
  /** Receives the address of the cropped picture (the uncropped one when cropping failed). */
  onCrop(croppedUri: string): void;
  onCancel?(): void;
}

export interface ImageCropperState {
  isOpen: boolean;
  imageUri: string | null;
  aspectRatio: number;
  title: string | undefined;
  onCrop: ((croppedUri: string) => void) | null;
  onCancel: (() => void) | null;
  open(request: ImageCropperRequest): void;
  close(): void;
}

const CLOSED = {
  isOpen: false,
  imageUri: null,
  aspectRatio: 1,
  title: undefined,
  onCrop: null,
  onCancel: null,
} satisfies Partial<ImageCropperState>;

/**
 * One cropper for the whole application, kept in memory only: a caller hands over its picture
 * and completion, then opens `/image-cropper`. Opening again replaces the previous caller.
 */
export const useImageCropperStore = create<ImageCropperState>()((set) => ({
  ...CLOSED,
  open: ({ imageUri, aspectRatio = 1, title, onCrop, onCancel }) =>
    set({ isOpen: true, imageUri, aspectRatio, title, onCrop, onCancel: onCancel ?? null }),
  close: () => set({ ...CLOSED }),
}));

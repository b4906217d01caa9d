/**
 * Picture cropping and resizing on the client: the picture is drawn on a canvas and re-encoded
 * as JPEG, handed back as a `blob:` address. Addresses made here are tracked so that callers can
 * release them once the picture has been uploaded or dropped.
 */

export interface CropRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface PictureSize {
  width: number;
  height: number;
}

const createdUrls = new Set<string>();

/** Makes a local address for picture bytes; release it with `releasePictureUrl`. */
export function createPictureUrl(blob: Blob): string {
  const url = URL.createObjectURL(blob);
  createdUrls.add(url);
  return url;
}

/** Frees a local address made by this module or the picker; other addresses are left alone. */
export function releasePictureUrl(url: string | null | undefined): void {
  if (!url || !createdUrls.has(url)) return;
  createdUrls.delete(url);
  URL.revokeObjectURL(url);
}

/**
 * The crop rectangle in whole pixels. With the picture's size at hand the rectangle is also kept
 * inside the picture, since a gesture area can report a fraction of a pixel beyond its edges.
 */
export function roundCropRect(rect: CropRect, bounds?: PictureSize): CropRect {
  let x = Math.round(rect.x);
  let y = Math.round(rect.y);
  let width = Math.max(1, Math.round(rect.width));
  let height = Math.max(1, Math.round(rect.height));
  if (bounds) {
    x = Math.min(Math.max(0, x), Math.max(0, bounds.width - 1));
    y = Math.min(Math.max(0, y), Math.max(0, bounds.height - 1));
    width = Math.min(width, bounds.width - x);
    height = Math.min(height, bounds.height - y);
  }
  return { x, y, width, height };
}

/** The height that keeps the picture's proportions at the given width. */
export function heightForWidth(picture: PictureSize, width: number): number {
  if (picture.width <= 0) return width;
  return Math.max(1, Math.round((width * picture.height) / picture.width));
}

function loadPicture(address: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    // A picture from another origin would taint the canvas; local blob: and data: ones never do.
    if (!address.startsWith('blob:') && !address.startsWith('data:')) image.crossOrigin = 'anonymous';
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error('The picture could not be read'));
    image.src = address;
  });
}

function encodeJpeg(canvas: HTMLCanvasElement, quality: number): Promise<string> {
  return new Promise((resolve, reject) => {
    canvas.toBlob(
      (blob) => {
        if (blob) resolve(createPictureUrl(blob));
        else reject(new Error('The picture could not be encoded'));
      },
      'image/jpeg',
      quality,
    );
  });
}

/** Draws `source` (a rectangle of the picture) onto a fresh canvas of the target size. */
async function redraw(
  address: string,
  source: (picture: PictureSize) => CropRect,
  target: (area: CropRect) => PictureSize,
  quality: number,
): Promise<string> {
  const image = await loadPicture(address);
  const area = source({ width: image.naturalWidth, height: image.naturalHeight });
  const size = target(area);
  const canvas = document.createElement('canvas');
  canvas.width = size.width;
  canvas.height = size.height;
  const context = canvas.getContext('2d');
  if (!context) throw new Error('No canvas to draw the picture on');
  // JPEG has no transparency: transparent parts of a PNG come out white rather than black.
  context.fillStyle = '#ffffff';
  context.fillRect(0, 0, size.width, size.height);
  context.imageSmoothingEnabled = true;
  context.imageSmoothingQuality = 'high';
  context.drawImage(image, area.x, area.y, area.width, area.height, 0, 0, size.width, size.height);
  return encodeJpeg(canvas, quality);
}

/** Crops the picture to `rect` (picture pixels) and re-encodes it as JPEG. */
export function cropImage(address: string, rect: CropRect, quality = 0.9): Promise<string> {
  return redraw(
    address,
    (picture) => roundCropRect(rect, picture),
    (area) => ({ width: area.width, height: area.height }),
    quality,
  );
}

/** Crops as `cropImage`, then scales the result to `size` × `size` pixels. */
export function cropAndResizeImage(
  address: string,
  rect: CropRect,
  size: number,
  quality = 0.8,
): Promise<string> {
  return redraw(
    address,
    (picture) => roundCropRect(rect, picture),
    () => ({ width: size, height: size }),
    quality,
  );
}

/** Scales the whole picture to `width`; without a height the proportions are kept. */
export function resizeImage(address: string, width: number, height?: number, quality = 0.8): Promise<string> {
  return redraw(
    address,
    (picture) => ({ x: 0, y: 0, width: picture.width, height: picture.height }),
    (area) => ({ width, height: height ?? heightForWidth(area, width) }),
    quality,
  );
}

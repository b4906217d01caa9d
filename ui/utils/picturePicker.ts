import { createPictureUrl, releasePictureUrl } from '@/utils/imageCrop';

/** The chosen file is not a picture the page can show. */
export class NotAPictureError extends Error {
  constructor() {
    super('The chosen file is not a picture');
    this.name = 'NotAPictureError';
  }
}

function canShow(address: string): Promise<boolean> {
  return new Promise((resolve) => {
    const image = new Image();
    image.onload = () => resolve(image.naturalWidth > 0 && image.naturalHeight > 0);
    image.onerror = () => resolve(false);
    image.src = address;
  });
}

let pendingPick: ((address: string | null) => void) | null = null;

/**
 * Stands in for the platform's picture library: a hidden file input opens the system's file
 * chooser (Chromium's, or the GTK dialog of the desktop host's web view). Resolves to a local
 * address of the chosen picture, or nothing when the chooser was dismissed; fails with
 * `NotAPictureError` for a file that is not a picture.
 *
 * Must be called while handling the user's press: browsers open a chooser only then.
 */
export function pickPicture(): Promise<string | null> {
  // A chooser that never reported its dismissal is given up when another pick starts.
  pendingPick?.(null);
  return new Promise((resolve, reject) => {
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = 'image/*';
    input.tabIndex = -1;
    input.setAttribute('aria-hidden', 'true');
    input.dataset.picturePicker = '';
    Object.assign(input.style, {
      position: 'fixed',
      top: '0',
      left: '0',
      width: '1px',
      height: '1px',
      opacity: '0',
      pointerEvents: 'none',
    });

    let settled = false;
    const settle = (finish: () => void) => {
      if (settled) return;
      settled = true;
      if (pendingPick === resolveNothing) pendingPick = null;
      input.remove();
      finish();
    };
    const resolveNothing = (address: string | null) => settle(() => resolve(address));
    pendingPick = resolveNothing;

    input.addEventListener('change', () => {
      const file = input.files?.[0];
      if (!file) {
        settle(() => resolve(null));
        return;
      }
      // "image/*" is only a hint to the chooser; what counts is whether the page can decode it.
      const address = createPictureUrl(file);
      void canShow(address).then((shown) => {
        if (!shown || settled) releasePictureUrl(address);
        settle(() => (shown ? resolve(address) : reject(new NotAPictureError())));
      });
    });
    input.addEventListener('cancel', () => settle(() => resolve(null)));

    document.body.appendChild(input);
    input.click();
  });
}

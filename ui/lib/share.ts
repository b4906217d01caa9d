/**
 * Handing a text to another application. Where the platform has a share sheet (phones, some
 * browsers) it opens; elsewhere (the desktop web view) the text goes to the clipboard instead.
 */
export interface ShareContent {
  title: string;
  text: string;
}

/** `dismissed` covers a share sheet closed without choice as well as one that failed. */
export type ShareOutcome = 'shared' | 'copied' | 'dismissed' | 'failed';

/** Pages outside a secure context have no asynchronous clipboard; a selected text area still copies. */
function copyThroughSelection(text: string): boolean {
  if (typeof document === 'undefined') return false;
  const area = document.createElement('textarea');
  area.value = text;
  area.setAttribute('readonly', '');
  area.style.position = 'fixed';
  area.style.opacity = '0';
  document.body.appendChild(area);
  area.select();
  try {
    return document.execCommand('copy');
  } catch {
    return false;
  } finally {
    area.remove();
  }
}

export async function copyText(text: string): Promise<boolean> {
  try {
    if (typeof navigator !== 'undefined' && navigator.clipboard?.writeText) {
      await navigator.clipboard.writeText(text);
      return true;
    }
  } catch (error) {
    console.warn('[Share] Clipboard write failed, trying a selection copy', error);
  }
  return copyThroughSelection(text);
}

export async function shareOrCopy(content: ShareContent): Promise<ShareOutcome> {
  if (typeof navigator !== 'undefined' && typeof navigator.share === 'function') {
    try {
      await navigator.share({ title: content.title, text: content.text });
      return 'shared';
    } catch {
      return 'dismissed';
    }
  }
  return (await copyText(content.text)) ? 'copied' : 'failed';
}

/**
 * The page shell paints a word mark before any script has run (see index.html). It goes as soon
 * as the application has drawn anything of its own, so the two never show together.
 */
export function dismissBootShellOnFirstDraw(root: HTMLElement): void {
  const shell = document.getElementById('boot');
  if (!shell) return;
  if (root.firstChild) {
    shell.remove();
    return;
  }
  const observer = new MutationObserver(() => {
    if (!root.firstChild) return;
    shell.remove();
    observer.disconnect();
  });
  observer.observe(root, { childList: true });
}

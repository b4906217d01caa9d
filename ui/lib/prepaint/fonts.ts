// Build-time only: which bundled font files the page shell asks for ahead of the style sheet.
//
// A preloaded font holds the browser's first paint until it is ready (Chromium decodes it first),
// so the page shell preloads only what its first paint draws with. The application waits for a
// few more faces at start (`lib/fonts.ts`); it asks for those itself.

/** The faces the word mark and every early screen draw with, in their Latin subset. */
export const PAGE_SHELL_FACES = [
  'lexend-latin-400-normal',
  'lexend-latin-600-normal',
  'barlow-condensed-latin-700-normal',
] as const;

/**
 * Faces only some early screens draw with, by the class that marks their use in a screen's
 * markup: the page shell's script preloads them for the screen it draws.
 */
export const MARKED_FACES = [
  { className: 'material-icons', face: 'material-icons-latin-400-normal' },
] as const;

/** The address of a face's WOFF2 file among the build's files. */
export function fontAddress(files: readonly string[], face: string): string {
  const file = files.find((name) => name.includes(`/${face}-`) && name.endsWith('.woff2'));
  if (!file) throw new Error(`no WOFF2 file for the face ${face}`);
  return `/${file}`;
}

/** The addresses of the marked faces a screen's markup draws with. */
export function markedFonts(markup: string, files: readonly string[]): string[] {
  return MARKED_FACES.filter(({ className }) =>
    new RegExp(`class="(?:[^"]*\\s)?${className}(?:\\s[^"]*)?"`).test(markup),
  ).map(({ face }) => fontAddress(files, face));
}

import { reportWarning } from '@/lib/crashReporting';

/** The faces the first screen draws with; the others load when first used. */
const FACES = [
  '400 1em Lexend',
  '600 1em "Barlow Condensed"',
  '400 1em "Material Icons"',
  '400 1em "JetBrains Mono"',
];

/** A font that never answers must not hold the application back. */
const FONT_WAIT_MS = 4000;

let loading: Promise<void> | null = null;

/**
 * Loads the bundled fonts once. Resolves when they are ready or have failed; a failure is
 * reported and the system font takes their place.
 */
export function loadFonts(): Promise<void> {
  loading ??= (async () => {
    if (typeof document === 'undefined' || !document.fonts?.load) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const timeout = new Promise<never>((_, reject) => {
      timer = setTimeout(() => reject(new Error('timed out')), FONT_WAIT_MS);
    });
    try {
      await Promise.race([Promise.all(FACES.map((face) => document.fonts.load(face))), timeout]);
    } catch (error) {
      reportWarning('Font loading failed on web', { error: String(error) });
    } finally {
      clearTimeout(timer);
    }
  })();
  return loading;
}

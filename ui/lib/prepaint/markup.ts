import type { ColorScheme } from '@/constants/themePalettes';
import type { LanguageCode } from '@/i18n/languages';
import { PREPAINT_SLOT, type PrepaintScreen } from '@/lib/prepaint/shared';

/** What the build writes into the page shell: each early screen in each language, and the theme. */
export interface PrepaintData {
  /** The theme's CSS variables in each scheme. */
  styles: Record<ColorScheme, string>;
  screens: Record<PrepaintScreen, { template: string; texts: Record<LanguageCode, string[]> }>;
  /** The font files each screen draws with beyond those the page shell preloads for every one. */
  fonts: Record<PrepaintScreen, string[]>;
}

/** A screen's markup in one language; null if that language was not drawn. */
export function fillSlots(
  screen: PrepaintData['screens'][PrepaintScreen],
  language: LanguageCode,
): string | null {
  const texts = screen.texts[language];
  if (!texts) return null;
  return screen.template.replace(
    new RegExp(`${PREPAINT_SLOT}(\\d+)${PREPAINT_SLOT}`, 'g'),
    (_, slot: string) => texts[Number(slot)] ?? '',
  );
}

import { Box, Group, SimpleGrid, Text, UnstyledButton } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import { THEME_VARIANTS, THEME_VARIANT_NAMES, paletteFor } from '@/constants/themePalettes';
import { analytics } from '@/lib/analytics';
import { useColorScheme } from '@/lib/ThemeController';
import { useThemeStore, useThemeVariant } from '@/stores/themeStore';

/** The colour variants with their swatch; the choice also becomes the current academy's own. */
export function ThemeVariantPicker({ onChosen }: { onChosen?: () => void }) {
  const { t } = useTranslation('profile');
  const variant = useThemeVariant();
  const scheme = useColorScheme();
  const mode = useThemeStore((state) => state.mode);

  return (
    <SimpleGrid
      cols={{ base: 2, sm: 3 }}
      spacing="xs"
      role="radiogroup"
      aria-label={t('appearance.colorVariant')}
    >
      {THEME_VARIANTS.map((key) => (
        <UnstyledButton
          key={key}
          role="radio"
          aria-checked={key === variant}
          onClick={() => {
            useThemeStore.getState().setVariant(key);
            analytics.track('theme_changed', { mode, variant: key });
            onChosen?.();
          }}
          p="xs"
          style={{
            borderRadius: 8,
            border: `2px solid ${key === variant ? paletteFor(key, scheme).primary : 'var(--mantine-color-default-border)'}`,
          }}
        >
          <Group gap="xs" wrap="nowrap">
            <Box
              w={18}
              h={18}
              style={{ borderRadius: 9, background: paletteFor(key, scheme).primary, flex: 'none' }}
            />
            <Text size="sm">{THEME_VARIANT_NAMES[key]}</Text>
          </Group>
        </UnstyledButton>
      ))}
    </SimpleGrid>
  );
}

import {
  Box,
  Button,
  Code,
  Group,
  Paper,
  SegmentedControl,
  SimpleGrid,
  Stack,
  Text,
  Title,
  UnstyledButton,
} from '@mantine/core';
import { useQueryClient } from '@tanstack/react-query';
import { createFileRoute } from '@tanstack/react-router';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Icon } from '@/components/Icon';
import { BELT_COLORS } from '@/constants/belts';
import {
  THEME_VARIANTS,
  THEME_VARIANT_NAMES,
  paletteFor,
  type Palette,
  type ThemeMode,
} from '@/constants/themePalettes';
import { useAuth } from '@/hooks/auth/useAuth';
import { useResponsiveLayout } from '@/hooks/navigation/useResponsiveLayout';
import { useColorScheme } from '@/lib/ThemeController';
import { toast } from '@/lib/toast';
import { useAuthStore } from '@/stores/authStore';
import { useThemeStore, useThemeVariant } from '@/stores/themeStore';

/** Stores of other features that the reset buttons empty, by their storage keys. */
const OWNER_AND_FILTER_STORES = [
  'kora-owner-onboarding',
  'kora-owner-products-filters',
  'kora-ranking-filters-storage',
];
const RATING_PROMPTS_STORE = 'kora-rating-prompts';

function removeItems(keys: string[]): void {
  for (const key of keys) {
    try {
      localStorage.removeItem(key);
    } catch {
      // Nothing stored, nothing to reset.
    }
  }
}

const SAMPLE_COLOURS: (keyof Palette)[] = [
  'background',
  'surface',
  'card',
  'text',
  'textSecondary',
  'textMuted',
  'border',
  'primary',
  'success',
  'error',
  'warning',
  'info',
];

function Section({ title, children }: { title: string; children: React.ReactNode }) {
  return (
    <Paper withBorder p="md" radius="md">
      <Title order={3} mb="sm">
        {title}
      </Title>
      {children}
    </Paper>
  );
}

/** Throws while drawing, so the error screen can be checked by hand. */
function Crash(): never {
  throw new Error('Design sheet: failure requested');
}

/** A reference sheet for developers, reached only by typing its address. */
function DesignScreen() {
  const { t } = useTranslation('common');
  const { contentMaxWidth } = useResponsiveLayout();
  const mode = useThemeStore((state) => state.mode);
  const setMode = useThemeStore((state) => state.setMode);
  const setVariant = useThemeStore((state) => state.setVariant);
  const variant = useThemeVariant();
  const scheme = useColorScheme();
  const palette = paletteFor(variant, scheme);
  const { refreshToken: renewSession } = useAuth();
  const queryClient = useQueryClient();
  const hasRefreshToken = useAuthStore((state) => !!state.refreshToken);
  const expiresAt = useAuthStore((state) => state.expiresAt);
  const [crash, setCrash] = useState(false);

  const done = () => toast.success(t('design.devTools.done'));

  return (
    <Box mx="auto" w="100%" maw={contentMaxWidth} p="md" data-testid="design-screen">
      {crash && <Crash />}
      <Stack gap="md">
        <Title order={1}>{t('design.title')}</Title>

        <Section title={t('design.theme.title')}>
          <Stack gap="sm">
            <SegmentedControl
              value={mode}
              onChange={(value) => setMode(value as ThemeMode)}
              aria-label={t('design.theme.mode')}
              data={[
                { value: 'system', label: t('design.theme.modes.system') },
                { value: 'light', label: t('design.theme.modes.light') },
                { value: 'dark', label: t('design.theme.modes.dark') },
              ]}
            />
            <SimpleGrid
              cols={{ base: 2, sm: 4 }}
              spacing="xs"
              role="radiogroup"
              aria-label={t('design.theme.variant')}
            >
              {THEME_VARIANTS.map((key) => (
                <UnstyledButton
                  key={key}
                  role="radio"
                  aria-checked={key === variant}
                  onClick={() => setVariant(key)}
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
                      style={{ borderRadius: 9, background: paletteFor(key, scheme).primary }}
                    />
                    <Text size="sm">{THEME_VARIANT_NAMES[key]}</Text>
                  </Group>
                </UnstyledButton>
              ))}
            </SimpleGrid>
          </Stack>
        </Section>

        <Section title={t('design.typography')}>
          <Title order={1}>Barlow Condensed 1</Title>
          <Title order={3}>Barlow Condensed 3</Title>
          <Text>Lexend — {t('startScreen.tagline')}</Text>
          <Code>JetBrains Mono 0123456789</Code>
        </Section>

        <Section title={t('design.colors')}>
          <SimpleGrid cols={{ base: 2, sm: 4 }} spacing="xs">
            {SAMPLE_COLOURS.map((name) => (
              <Group key={name} gap="xs" wrap="nowrap">
                <Box
                  w={28}
                  h={28}
                  style={{
                    borderRadius: 6,
                    background: palette[name],
                    border: '1px solid var(--mantine-color-default-border)',
                  }}
                />
                <Text size="xs">
                  {name}
                  <br />
                  <Code>{palette[name]}</Code>
                </Text>
              </Group>
            ))}
          </SimpleGrid>
        </Section>

        <Section title={t('design.belts')}>
          <SimpleGrid cols={{ base: 3, sm: 6 }} spacing="xs">
            {BELT_COLORS.map((belt) => (
              <Group key={belt.code} gap={6} wrap="nowrap">
                <Box
                  w={36}
                  h={12}
                  style={{
                    borderRadius: 3,
                    border: '1px solid var(--mantine-color-default-border)',
                    background: belt.secondary
                      ? `linear-gradient(90deg, ${belt.primary} 50%, ${belt.secondary} 50%)`
                      : belt.primary,
                  }}
                />
                <Text size="xs">{belt.code}</Text>
              </Group>
            ))}
          </SimpleGrid>
        </Section>

        <Section title={t('design.buttons')}>
          <Group>
            <Button>Filled</Button>
            <Button variant="light">Light</Button>
            <Button variant="outline">Outline</Button>
            <Button variant="default">Default</Button>
            <Button color="red" leftSection={<Icon name="delete" size={18} />}>
              Destructive
            </Button>
            <Button disabled>Disabled</Button>
          </Group>
        </Section>

        <Section title={t('design.devTools.title')}>
          <Stack gap="xs">
            <Text size="sm">
              {t('design.devTools.refreshToken')}:{' '}
              <Code>{hasRefreshToken ? t('design.devTools.present') : t('design.devTools.none')}</Code>
            </Text>
            <Text size="sm">
              {t('design.devTools.expiresAt')}: <Code>{expiresAt ?? t('design.devTools.none')}</Code>
            </Text>
            <Group>
              <Button
                variant="light"
                onClick={() =>
                  renewSession().then(done, (error: unknown) =>
                    toast.error(t('errors.title'), error instanceof Error ? error.message : undefined),
                  )
                }
              >
                {t('design.devTools.renewNow')}
              </Button>
              <Button variant="light" onClick={() => (queryClient.clear(), done())}>
                {t('design.devTools.clearQueryCache')}
              </Button>
              {/* The old secure-storage copy of the session does not exist in this edition. */}
              <Button variant="light" onClick={done}>
                {t('design.devTools.clearLegacySession')}
              </Button>
              <Button variant="light" onClick={() => (removeItems(OWNER_AND_FILTER_STORES), done())}>
                {t('design.devTools.resetStores')}
              </Button>
              <Button variant="light" onClick={() => (removeItems([RATING_PROMPTS_STORE]), done())}>
                {t('design.devTools.resetRatingPrompts')}
              </Button>
              <Button color="red" variant="light" onClick={() => setCrash(true)}>
                {t('design.devTools.crash')}
              </Button>
            </Group>
          </Stack>
        </Section>
      </Stack>
    </Box>
  );
}

export const Route = createFileRoute('/(app)/(tabs)/design')({
  staticData: { title: 'design' },
  component: DesignScreen,
});

import { Box, Center, ScrollArea, Stack, Text, Title } from '@mantine/core';
import { useMediaQuery } from '@mantine/hooks';
import { useEffect, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { MOBILE_MAX_WIDTH } from '@/constants/layout';

export const TAGLINE_INTERVAL_MS = 4000;
const TAGLINE_KEYS = ['splitPanel.loginTagline1', 'splitPanel.loginTagline2', 'splitPanel.loginTagline3'];
const FADE_MS = 300;

/** The three taglines, one at a time, changing every 4 s with a short fade. */
function RotatingTagline() {
  const { t } = useTranslation('auth');
  const [index, setIndex] = useState(0);
  const [visible, setVisible] = useState(true);

  useEffect(() => {
    let fade: ReturnType<typeof setTimeout> | undefined;
    const timer = setInterval(() => {
      setVisible(false);
      fade = setTimeout(() => {
        setIndex((current) => (current + 1) % TAGLINE_KEYS.length);
        setVisible(true);
      }, FADE_MS);
    }, TAGLINE_INTERVAL_MS);
    return () => {
      clearInterval(timer);
      clearTimeout(fade);
    };
  }, []);

  return (
    <Text
      size="xl"
      c="white"
      ta="center"
      maw={420}
      mih={64}
      data-testid="auth-tagline"
      style={{ opacity: visible ? 0.92 : 0, transition: `opacity ${FADE_MS}ms ease` }}
    >
      {t(TAGLINE_KEYS[index]!)}
    </Text>
  );
}

function BrandPanel() {
  return (
    <Center
      data-auth-brand
      style={{
        flex: 1,
        minWidth: 0,
        background:
          'radial-gradient(circle at 20% 15%, rgba(255,255,255,0.14), transparent 45%), linear-gradient(150deg, var(--mantine-color-brand-8), var(--mantine-color-brand-6) 55%, #0b1a33)',
      }}
    >
      <Stack align="center" gap="lg" p="xl">
        <Center
          w={88}
          h={88}
          style={{
            borderRadius: 24,
            background: 'rgba(255,255,255,0.16)',
            border: '2px solid rgba(255,255,255,0.4)',
          }}
          aria-hidden="true"
        >
          <Text fz={44} fw={800} c="white" ff="heading">
            D
          </Text>
        </Center>
        <Title order={1} c="white" fz={52} fw={800} lts={2} tt="uppercase">
          Dojova
        </Title>
        <RotatingTagline />
      </Stack>
    </Center>
  );
}

/**
 * The frame of every sign-in screen: on windows wider than a phone, the brand panel on the left
 * and the form on the right; on a phone, the form alone.
 */
export function AuthSplitFrame({ children, formWidth = 640 }: { children: ReactNode; formWidth?: number }) {
  const isMobile = useMediaQuery(`(max-width: ${MOBILE_MAX_WIDTH - 0.02}px)`, false, {
    getInitialValueInEffect: false,
  });
  return (
    <Box style={{ display: 'flex', minHeight: '100dvh', width: '100%' }}>
      {!isMobile && <BrandPanel />}
      <ScrollArea.Autosize mah="100dvh" style={{ flex: 1, minWidth: 0 }}>
        <Center data-auth-form-area mih="100dvh" px={isMobile ? 'md' : 'xl'} py="xl">
          <Box w="100%" maw={formWidth}>
            {children}
          </Box>
        </Center>
      </ScrollArea.Autosize>
    </Box>
  );
}

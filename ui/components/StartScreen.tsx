import { Center, Loader, Stack } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import { BrandMark } from '@/components/brand/BrandMark';

/** First thing drawn while the application decides where the user belongs. */
export function StartScreen() {
  const { t } = useTranslation('common');
  return (
    <Center w="100%" h="100%" data-testid="start-screen">
      <Stack align="center" gap="xl">
        <BrandMark tagline={t('startScreen.tagline')} />
        <Loader type="dots" aria-label={t('startScreen.loading')} />
      </Stack>
    </Center>
  );
}

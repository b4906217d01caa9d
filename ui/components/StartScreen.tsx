import { Center, Loader, Stack } from '@mantine/core';
import { BrandMark } from '@/components/brand/BrandMark';

/** First thing drawn while the application decides where the user belongs. */
export function StartScreen() {
  return (
    <Center w="100%" h="100%" data-testid="start-screen">
      <Stack align="center" gap="xl">
        <BrandMark tagline="La gestion de votre académie d’arts martiaux" />
        <Loader type="dots" aria-label="Chargement" />
      </Stack>
    </Center>
  );
}

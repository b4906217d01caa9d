import { Button, Center, Stack, Text, Title } from '@mantine/core';
import { Link, Navigate, useLocation } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';
import { isSignInScreen, signInPath } from '@/components/navigation/signInPath';
import { useIsAuthenticated } from '@/stores/authStore';
import { useHasEverLoggedIn } from '@/stores/onboardingStore';

/**
 * Answers a path that matches no screen. A visitor is sent to sign in instead: every screen
 * outside the sign-in group needs a signed-in user, so an unknown one does too.
 */
export function NotFoundScreen() {
  const { t } = useTranslation('common');
  const isAuthenticated = useIsAuthenticated();
  const hasEverLoggedIn = useHasEverLoggedIn();
  const pathname = useLocation({ select: (location) => location.pathname });

  if (!isAuthenticated && !isSignInScreen(pathname)) {
    return <Navigate to={signInPath(hasEverLoggedIn) as '/'} replace />;
  }
  return (
    <Center w="100%" h="100%" data-testid="not-found-screen">
      <Stack align="center" gap="md">
        <Title order={1} c="dimmed">
          404
        </Title>
        <Title order={2}>{t('notFoundScreen.title')}</Title>
        <Text c="dimmed">{t('notFoundScreen.description')}</Text>
        <Button component={Link} to="/" replace>
          {t('notFoundScreen.backHome')}
        </Button>
      </Stack>
    </Center>
  );
}

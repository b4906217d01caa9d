import { Button, Center, Stack, Text, Title } from '@mantine/core';
import { Link } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';

export function NotFoundScreen() {
  const { t } = useTranslation('common');
  return (
    <Center w="100%" h="100%">
      <Stack align="center" gap="md">
        <Title order={2} aria-label={t('notFoundScreen.title')}>
          404
        </Title>
        <Text c="dimmed">{t('notFoundScreen.description')}</Text>
        <Button component={Link} to="/" replace>
          {t('notFoundScreen.backHome')}
        </Button>
      </Stack>
    </Center>
  );
}

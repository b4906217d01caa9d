import { Center, Stack, Text, Title } from '@mantine/core';
import { createFileRoute } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';
import { Icon } from '@/components/Icon';

export const Route = createFileRoute('/(app)/owner/')({
  staticData: {
    title: 'owner',
    nav: {
      key: 'owner',
      icon: 'dashboard',
      section: 'bottom',
      order: 50,
      audience: 'academyManagers',
      tabPath: '/owner',
      matchPrefix: '/owner',
    },
  },
  component: OwnerHome,
});

/** Beside the menu on wide layouts, before a screen is chosen (phones show the menu instead). */
function OwnerHome() {
  const { t } = useTranslation('owner');
  return (
    <Center h="100%" p="xl">
      <Stack align="center" gap="xs" maw={420}>
        <Icon name="dashboard" size={48} />
        <Title order={3}>{t('area.title')}</Title>
        <Text c="dimmed" ta="center">
          {t('area.description')}
        </Text>
      </Stack>
    </Center>
  );
}

import { Button, Center, Group, Stack, Text, Title } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import { Icon } from '@/components/Icon';
import { PUBLIC_WEB_URL } from '@/constants/config';
import { useConfigScreens } from '@/hooks/config/configCheck';
import { useConfigCheck } from '@/hooks/config/useConfigCheck';
import { LazyModal } from '@/components/feedback/LazyModal';

function openDownloadPage(): void {
  window.open(`${PUBLIC_WEB_URL}/get`, '_blank', 'noopener,noreferrer');
}

/** A screen over everything that cannot be dismissed: only a later check takes it away. */
function BlockingScreen({
  testId,
  icon,
  title,
  children,
}: {
  testId: string;
  icon: string;
  title: string;
  children: React.ReactNode;
}) {
  return (
    <Center
      data-testid={testId}
      role="alertdialog"
      aria-modal="true"
      aria-label={title}
      style={{ position: 'fixed', inset: 0, zIndex: 4000, background: 'var(--mantine-color-body)' }}
    >
      <Stack align="center" gap="md" maw={480} p="xl" ta="center">
        <Icon name={icon} size={56} color="var(--mantine-primary-color-filled)" />
        <Title order={2}>{title}</Title>
        {children}
      </Stack>
    </Center>
  );
}

/** Runs the configuration check and shows the maintenance, required-update and optional-update screens. */
export function ConfigScreens() {
  useConfigCheck();
  const { t } = useTranslation('common');
  const { maintenance, mandatoryUpdate, optionalUpdate, dismissOptionalUpdate } = useConfigScreens();

  if (maintenance) {
    return (
      <BlockingScreen testId="maintenance-screen" icon="construction" title={t('config.maintenance.title')}>
        <Text c="dimmed">{maintenance.message || t('config.maintenance.defaultMessage')}</Text>
      </BlockingScreen>
    );
  }
  if (mandatoryUpdate) {
    return (
      <BlockingScreen
        testId="mandatory-update-screen"
        icon="system_update"
        title={t('config.mandatoryUpdate.title')}
      >
        <Text c="dimmed">{t('config.mandatoryUpdate.defaultMessage')}</Text>
        <Button onClick={openDownloadPage}>{t('config.mandatoryUpdate.button')}</Button>
      </BlockingScreen>
    );
  }
  return (
    <LazyModal
      opened={optionalUpdate}
      onClose={dismissOptionalUpdate}
      title={t('config.optionalUpdate.title')}
      centered
    >
      <Text mb="md">{t('config.optionalUpdate.defaultMessage')}</Text>
      <Group justify="flex-end">
        <Button variant="default" onClick={dismissOptionalUpdate}>
          {t('buttons.later')}
        </Button>
        <Button
          onClick={() => {
            openDownloadPage();
            dismissOptionalUpdate();
          }}
        >
          {t('config.optionalUpdate.updateButton')}
        </Button>
      </Group>
    </LazyModal>
  );
}

import { Badge, Group, Loader, Paper, Stack, Text, UnstyledButton } from '@mantine/core';
import { useNavigate } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';
import { Icon } from '@/components/Icon';
import { useMfaStatus } from '@/hooks/auth/useMfa';

/** The account hub's security row: the second factor's state, opening its set-up or removal. */
export function SecuritySection() {
  const { t } = useTranslation('profile');
  const navigate = useNavigate();
  const status = useMfaStatus();
  const enabled = status.data?.mfa_enabled === true;

  return (
    <Paper withBorder p="md" data-testid="security-section">
      <UnstyledButton
        w="100%"
        onClick={() => void navigate({ to: enabled ? '/mfa-disable' : '/mfa-setup' })}
        disabled={status.isPending}
      >
        <Group justify="space-between" wrap="nowrap">
          <Group gap="sm" wrap="nowrap">
            <Icon name="security" />
            <Text fw={500}>{t('mfaSettings.title')}</Text>
          </Group>
          {status.isPending ? (
            <Loader size="xs" />
          ) : (
            <Badge color={enabled ? 'green' : 'gray'} variant="light" style={{ flex: 'none' }}>
              {enabled ? t('mfaSettings.enabled') : t('mfaSettings.disabled')}
            </Badge>
          )}
        </Group>
      </UnstyledButton>
      {status.data?.mfa_required && !enabled && (
        <Stack mt="xs">
          <Text size="sm" c="orange.8">
            {t('mfaSettings.recommendedMessage')}
          </Text>
        </Stack>
      )}
      {status.isError && (
        <Text size="sm" c="red" mt="xs">
          {status.error.message}
        </Text>
      )}
    </Paper>
  );
}

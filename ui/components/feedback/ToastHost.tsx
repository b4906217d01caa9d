import { CloseButton, Group, Paper, Stack, Text } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import { Icon } from '@/components/Icon';
import { useToastStore, type ToastKind } from '@/lib/toast';

const LOOK: Record<ToastKind, { color: string; icon: string }> = {
  success: { color: '#16a34a', icon: 'check_circle' },
  error: { color: '#dc2626', icon: 'cancel' },
  info: { color: '#2563eb', icon: 'info' },
};

export function ToastHost() {
  const { t } = useTranslation('common');
  const toasts = useToastStore((state) => state.toasts);
  const dismiss = useToastStore((state) => state.dismiss);
  return (
    <Stack
      gap="xs"
      role="status"
      aria-live="polite"
      style={{ position: 'fixed', top: 16, right: 16, zIndex: 1000, width: 'min(360px, calc(100vw - 32px))' }}
    >
      {toasts.map((toast) => (
        <Paper
          key={toast.id}
          shadow="md"
          p="sm"
          withBorder
          data-toast={toast.kind}
          style={{ borderLeft: `4px solid ${LOOK[toast.kind].color}` }}
        >
          <Group wrap="nowrap" align="flex-start" gap="sm">
            <Icon name={LOOK[toast.kind].icon} color={LOOK[toast.kind].color} />
            <Stack gap={2} style={{ flex: 1 }}>
              <Text fw={600} size="sm">
                {toast.title}
              </Text>
              {toast.message && (
                <Text size="sm" c="dimmed">
                  {toast.message}
                </Text>
              )}
            </Stack>
            <CloseButton size="sm" aria-label={t('buttons.close')} onClick={() => dismiss(toast.id)} />
          </Group>
        </Paper>
      ))}
    </Stack>
  );
}

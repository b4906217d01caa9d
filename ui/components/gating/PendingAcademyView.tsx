import { Badge, Stack, Text } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import { GatingFrame, GatingText } from '@/components/gating/GatingFrame';
import { useUser } from '@/stores/profileStore';

/** The creator's draft academy, waiting for the platform's approval. */
export function PendingAcademyView({ academyName }: { academyName: string }) {
  const { t } = useTranslation('common');
  const user = useUser();
  return (
    <GatingFrame
      icon="hourglass_top"
      color="orange"
      title={t('pendingAcademy.title')}
      testId="pending-academy-view"
    >
      <Stack gap={4} align="center">
        <Text size="sm" c="dimmed" tt="uppercase" fw={600}>
          {t('pendingAcademy.label')}
        </Text>
        <Badge size="lg" variant="light" color="orange" tt="none">
          {academyName}
        </Badge>
      </Stack>
      <GatingText>{t('pendingAcademy.description')}</GatingText>
      {user?.status === 'pending' && (
        <Text size="sm" fw={600}>
          {t('pendingAcademy.emailReminder')}
        </Text>
      )}
    </GatingFrame>
  );
}

import { Group, Progress, Stack, Text } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import { criterionPercent } from '@/hooks/graduationPaths/progressFigures';
import type { ProgressItem } from '@/services/graduationPathsApi';

/** One criterion of a student's progress: its name, a bar and the figures under it. */
export function CriterionProgress({ item }: { item: ProgressItem }) {
  const { t } = useTranslation('owner');
  const percent = criterionPercent(item);
  const reached = percent >= 100;
  const figures =
    item.type === 'time_since_last_belt'
      ? t('graduationPaths.monthsProgress', {
          current: item.months ?? 0,
          required: item.minMonths ?? item.threshold,
        })
      : `${item.value} / ${item.threshold}`;
  return (
    <Stack gap={4} data-testid={`progress-item-${item.type}`}>
      <Group justify="space-between">
        <Text fw={600}>{t(`graduationPaths.criteria.${item.type}`)}</Text>
        <Text fw={700} c={reached ? 'teal' : undefined} data-testid={`progress-percent-${item.type}`}>
          {Math.round(percent)}%
        </Text>
      </Group>
      <Progress value={Math.min(percent, 100)} color={reached ? 'teal' : 'blue'} />
      <Text size="sm" c="dimmed">
        {figures}
      </Text>
    </Stack>
  );
}

import { Button, Group, Paper, Skeleton, Stack, Text, Title } from '@mantine/core';
import { useRouter } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';
import { formatStat } from '@/components/attendance/statsMath';
import { useAttendanceStats } from '@/hooks/attendance/useAttendanceQueries';

/**
 * A member's training totals in the current academy, with the way to the full statistics.
 * Shown while they load or once they exist.
 */
export function TrainingStatistics({ userId }: { userId: number }) {
  const { t } = useTranslation(['profile', 'stats']);
  const router = useRouter();
  const stats = useAttendanceStats(userId, 'total');
  if (!stats.isLoading && !stats.data) return null;
  const hours = Math.round((stats.data?.totalHours ?? 0) * 10) / 10;
  return (
    <Stack gap={6} data-testid="training-statistics">
      <Title order={4} px={4}>
        {t('profile:stats.title')}
      </Title>
      <Paper withBorder radius="md" p="md">
        <Group justify="space-between" wrap="wrap">
          <Group gap="xl">
            <Figure
              loading={stats.isLoading}
              value={t('stats:attendance.units.hours', { count: Number(formatStat(hours)) })}
              label={t('profile:stats.hours')}
            />
            <Figure
              loading={stats.isLoading}
              value={formatStat(stats.data?.classesAttended)}
              label={t('profile:stats.classesAttended')}
            />
          </Group>
          <Button
            variant="light"
            size="xs"
            data-testid="training-statistics-details"
            onClick={() =>
              void router.navigate({ to: '/attendance-stats/$userId', params: { userId: String(userId) } })
            }
          >
            {t('profile:stats.viewDetails')}
          </Button>
        </Group>
      </Paper>
    </Stack>
  );
}

function Figure({ loading, value, label }: { loading: boolean; value: string; label: string }) {
  return (
    <Stack gap={0}>
      {loading ? (
        <Skeleton h={24} w={48} />
      ) : (
        <Text fw={700} size="lg">
          {value}
        </Text>
      )}
      <Text size="xs" c="dimmed">
        {label}
      </Text>
    </Stack>
  );
}

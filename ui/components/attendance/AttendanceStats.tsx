import {
  Box,
  Center,
  Group,
  Loader,
  Paper,
  SegmentedControl,
  SimpleGrid,
  Skeleton,
  Stack,
  Text,
  Title,
} from '@mantine/core';
import { lazy, Suspense, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { SeriesMetric } from '@/components/attendance/AttendanceCharts';
import { STATUS_COLOR } from '@/components/attendance/AttendanceSheet';
import {
  computeStreaks,
  formatStat,
  joinMonthlySeries,
  joinWeeklySeries,
  tagSlices,
  type JoinedSeries,
} from '@/components/attendance/statsMath';
import {
  useAttendanceStats,
  useMonthlyTimeseries,
  useUserAttendanceByTag,
  useWeeklyTimeseries,
} from '@/hooks/attendance/useAttendanceQueries';
import type { AttendanceStatistics, StatsPeriod, TagPeriod } from '@/services/attendanceTypes';

// The chart library is only fetched when a statistics screen opens.
const SeriesChart = lazy(() =>
  import('@/components/attendance/AttendanceCharts').then((module) => ({ default: module.SeriesChart })),
);
const TagDonut = lazy(() =>
  import('@/components/attendance/AttendanceCharts').then((module) => ({ default: module.TagDonut })),
);

const chartFallback = <Skeleton h={220} />;

function Section({ title, children, testId }: { title: string; children: React.ReactNode; testId?: string }) {
  return (
    <Paper withBorder radius="md" p="md" data-testid={testId}>
      <Stack gap="sm">
        <Title order={4}>{title}</Title>
        {children}
      </Stack>
    </Paper>
  );
}

/** A member's attendance in the current academy: streaks, series, techniques, breakdown, summary. */
export function AttendanceStats({ userId, academyId }: { userId: number; academyId: number | null }) {
  const { t } = useTranslation('stats');
  const year = new Date().getFullYear();
  const lastWeekly = useWeeklyTimeseries(userId, academyId, { period: 'year', year: year - 1 });
  const thisWeekly = useWeeklyTimeseries(userId, academyId, { period: 'year', year });
  const lastMonthly = useMonthlyTimeseries(userId, academyId, { period: 'year', year: year - 1 });
  const thisMonthly = useMonthlyTimeseries(userId, academyId, { period: 'year', year });
  const weekly = useMemo(
    () => joinWeeklySeries(lastWeekly.data, thisWeekly.data),
    [lastWeekly.data, thisWeekly.data],
  );
  const monthly = useMemo(
    () => joinMonthlySeries(lastMonthly.data, thisMonthly.data),
    [lastMonthly.data, thisMonthly.data],
  );
  const streaks = useMemo(() => computeStreaks(weekly.dataPoints), [weekly.dataPoints]);
  const weeklyLoading = lastWeekly.isLoading || thisWeekly.isLoading;
  const monthlyLoading = lastMonthly.isLoading || thisMonthly.isLoading;
  const years = `${year - 1}-${year}`;

  return (
    <Stack gap="md" data-testid="attendance-stats">
      <SimpleGrid cols={2}>
        <StreakCard
          id="current"
          label={t('attendance.streaks.current')}
          weeks={streaks.current}
          loading={weeklyLoading}
        />
        <StreakCard
          id="best"
          label={t('attendance.streaks.best')}
          weeks={streaks.best}
          loading={weeklyLoading}
        />
      </SimpleGrid>
      <SeriesSection
        title={t('attendance.classesByWeekIn', { year: years })}
        series={weekly}
        loading={weeklyLoading}
        kind="weekly"
      />
      <SeriesSection
        title={t('attendance.classesByMonthIn', { year: years })}
        series={monthly}
        loading={monthlyLoading}
        kind="monthly"
      />
      <TechniqueSection userId={userId} academyId={academyId} />
      <BreakdownSection userId={userId} academyId={academyId} />
      <SummarySection userId={userId} academyId={academyId} />
    </Stack>
  );
}

function StreakCard({
  id,
  label,
  weeks,
  loading,
}: {
  id: string;
  label: string;
  weeks: number;
  loading: boolean;
}) {
  const { t } = useTranslation('stats');
  return (
    <Paper withBorder radius="md" p="md" ta="center" data-testid={`attendance-streak-${id}`}>
      <Text size="sm" c="dimmed">
        {label}
      </Text>
      {loading ? (
        <Skeleton h={28} mt={4} />
      ) : (
        <Title order={3}>{t('attendance.streaks.weeks', { count: weeks })}</Title>
      )}
    </Paper>
  );
}

function SeriesSection({
  title,
  series,
  loading,
  kind,
}: {
  title: string;
  series: JoinedSeries;
  loading: boolean;
  kind: 'weekly' | 'monthly';
}) {
  const { t } = useTranslation('stats');
  const [metric, setMetric] = useState<SeriesMetric>('classes');
  return (
    <Section title={title} testId={`attendance-section-${kind}`}>
      <SegmentedControl
        value={metric}
        onChange={(value) => setMetric(value as SeriesMetric)}
        data={(['classes', 'hours', 'minutes'] as const).map((value) => ({
          value,
          label: t(`attendance.metrics.${value}`),
        }))}
      />
      {loading ? (
        chartFallback
      ) : series.dataPoints.length === 0 ? (
        <Text c="dimmed">{t('attendance.empty.noDataPeriod')}</Text>
      ) : (
        <Suspense fallback={chartFallback}>
          <SeriesChart points={series.dataPoints} metric={metric} kind={kind} />
        </Suspense>
      )}
    </Section>
  );
}

function TechniqueSection({ userId, academyId }: { userId: number; academyId: number | null }) {
  const { t } = useTranslation('stats');
  const [period, setPeriod] = useState<TagPeriod>('total');
  const byTag = useUserAttendanceByTag(userId, academyId, period);
  const slices = useMemo(() => tagSlices(byTag.data?.tags ?? []), [byTag.data]);
  return (
    <Section title={t('attendance.progressByTechnique')} testId="attendance-section-techniques">
      <SegmentedControl
        value={period}
        onChange={(value) => setPeriod(value as TagPeriod)}
        data={(['week', 'month', 'total'] as const).map((value) => ({
          value,
          label: t(`attendance.tabs.${value}`),
        }))}
      />
      {byTag.isLoading ? (
        chartFallback
      ) : slices.length === 0 ? (
        <Text c="dimmed">{t('owner:statisticsScreen.techniqueDistribution.noData')}</Text>
      ) : (
        <Suspense fallback={chartFallback}>
          <TagDonut slices={slices} />
        </Suspense>
      )}
    </Section>
  );
}

function BreakdownSection({ userId, academyId }: { userId: number; academyId: number | null }) {
  const { t } = useTranslation('stats');
  const [period, setPeriod] = useState<StatsPeriod>('total');
  const stats = useAttendanceStats(userId, period, academyId);
  const rows: [string, number | undefined, string][] = [
    [t('attendance.breakdown.present'), stats.data?.classesAttended, STATUS_COLOR.attended],
    [t('attendance.breakdown.late'), stats.data?.classesLate, STATUS_COLOR.late],
    [t('attendance.breakdown.absent'), stats.data?.classesAbsent, STATUS_COLOR.absent],
    [t('attendance.breakdown.excused'), stats.data?.classesExcused, STATUS_COLOR.excused],
  ];
  return (
    <Section title={t('attendance.breakdown.title')} testId="attendance-section-breakdown">
      <SegmentedControl
        value={period}
        onChange={(value) => setPeriod(value as StatsPeriod)}
        data={(['month', 'year', 'total'] as const).map((value) => ({
          value,
          label: t(`attendance.tabs.${value}`),
        }))}
      />
      {stats.isLoading ? (
        <Skeleton h={60} />
      ) : (
        <SimpleGrid cols={{ base: 2, sm: 4 }}>
          {rows.map(([label, value, color]) => (
            <Box key={label} ta="center">
              <Text fw={700} size="xl" c={color}>
                {formatStat(value)}
              </Text>
              <Text size="xs" c="dimmed">
                {label}
              </Text>
            </Box>
          ))}
        </SimpleGrid>
      )}
    </Section>
  );
}

const PERIOD_KPI: Record<StatsPeriod, string> = {
  total: 'attendance.kpi.periodTotal',
  month: 'attendance.kpi.periodMonth',
  year: 'attendance.kpi.periodYear',
};

function SummarySection({ userId, academyId }: { userId: number; academyId: number | null }) {
  const { t } = useTranslation('stats');
  const [period, setPeriod] = useState<StatsPeriod>('month');
  // All three periods are asked for together, so switching shows them at once.
  const total = useAttendanceStats(userId, 'total', academyId);
  const month = useAttendanceStats(userId, 'month', academyId);
  const year = useAttendanceStats(userId, 'year', academyId);
  const byPeriod = { total, month, year };
  const failed = total.isError || month.isError || year.isError;
  const stats: AttendanceStatistics | undefined = byPeriod[period].data;
  const extras: [string, number][] = stats
    ? (
        [
          [t('attendance.breakdown.late'), stats.classesLate],
          [t('attendance.breakdown.absent'), stats.classesAbsent],
          [t('attendance.breakdown.excused'), stats.classesExcused],
        ] as [string, number][]
      ).filter(() => stats.classesLate > 0 || stats.classesAbsent > 0 || stats.classesExcused > 0)
    : [];
  const averages: [string, number | null | undefined][] = stats
    ? (
        [
          [t('attendance.averages.perWeek'), stats.averagePerWeek],
          [t('attendance.averages.perMonth'), stats.averagePerMonth],
          [t('attendance.averages.perYear'), stats.averagePerYear],
        ] as [string, number | null | undefined][]
      ).filter(([, value]) => value !== null && value !== undefined)
    : [];

  return (
    <>
      <Section title={t('attendance.period')}>
        <SegmentedControl
          value={period}
          onChange={(value) => setPeriod(value as StatsPeriod)}
          data={(['total', 'month', 'year'] as const).map((value) => ({
            value,
            label: t(`attendance.tabs.${value}`),
          }))}
        />
        {failed ? <Text c="red">{t('attendance.error')}</Text> : null}
      </Section>
      <Section title={t('attendance.summary')} testId="attendance-section-summary">
        {byPeriod[period].isLoading ? (
          <Center>
            <Loader size="sm" />
          </Center>
        ) : (
          <Stack gap="xs">
            <Group gap="xs" align="baseline">
              <Title order={1} data-testid="attendance-summary-classes">
                {formatStat(stats?.classesAttended)}
              </Title>
              <Text c="dimmed">{t('attendance.classesAttended')}</Text>
            </Group>
            <Text>
              {t('attendance.kpi.matTime', {
                hours: t('attendance.units.hours', { count: Number(formatStat(stats?.totalHours)) }),
                period: t(PERIOD_KPI[period]),
              })}
            </Text>
            {averages.length > 0 ? (
              <Group gap="lg">
                {averages.map(([label, value]) => (
                  <Text key={label} size="sm">
                    <b>{formatStat(value)}</b> {label}
                  </Text>
                ))}
              </Group>
            ) : null}
            {extras.length > 0 ? (
              <Group gap="lg">
                {extras.map(([label, value]) => (
                  <Text key={label} size="sm" c="dimmed">
                    {label}: {formatStat(value)}
                  </Text>
                ))}
              </Group>
            ) : null}
          </Stack>
        )}
      </Section>
    </>
  );
}

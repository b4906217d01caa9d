import {
  Box,
  Card,
  Center,
  Group,
  Loader,
  SegmentedControl,
  SimpleGrid,
  Stack,
  Text,
  Title,
} from '@mantine/core';
import { createFileRoute, Navigate } from '@tanstack/react-router';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { BeltDot } from '@/components/graduations/BeltDot';
import { useGraduatableSports } from '@/hooks/grades/useSports';
import { durationParts } from '@/hooks/graduationPaths/progressFigures';
import { usePathAnalytics } from '@/hooks/graduationPaths/useGraduationPaths';
import { useResponsiveLayout } from '@/hooks/navigation/useResponsiveLayout';
import type { BeltAnalytics } from '@/services/graduationPathsApi';
import { useIsAcademyManager } from '@/stores/profileRoles';
import { useActiveAcademyId } from '@/stores/profileStore';

export const Route = createFileRoute('/(app)/owner/graduation-paths/analytics')({
  staticData: {
    title: 'ownerGraduationAnalytics',
    ownerMenu: {
      section: 'analytics',
      key: 'graduationAnalytics',
      icon: 'timeline',
      order: 30,
      audience: 'academyManagers',
    },
  },
  component: AnalyticsScreen,
});

function AnalyticsScreen() {
  const isManager = useIsAcademyManager();
  if (!isManager) return <Navigate to="/" replace />;
  return <BeltAnalyticsView />;
}

function useDuration() {
  const { t } = useTranslation('owner');
  return (days: number) => {
    const parts = durationParts(days);
    if (parts.key === 'none') return '-';
    if (parts.key === 'yearsMonths')
      return t('graduationPaths.yearsMonths', { years: parts.years, months: parts.months });
    if (parts.key === 'months') return t('graduationPaths.months', { months: parts.months });
    return t('graduationPaths.days', { days: parts.days });
  };
}

/** How long the academy's members stay at each belt of a sport. */
function BeltAnalyticsView() {
  const { t } = useTranslation('owner');
  const { contentMaxWidth, isDesktop } = useResponsiveLayout();
  const academyId = useActiveAcademyId();
  const sports = useGraduatableSports();
  const [chosen, setChosen] = useState<string | null>(null);
  const sportId = Number(chosen ?? sports.data?.[0]?.id ?? 0) || null;
  const analytics = usePathAnalytics(academyId, sportId);
  const belts = analytics.data?.belts ?? [];

  return (
    <Box mx="auto" w="100%" maw={contentMaxWidth} p="md" data-testid="graduation-analytics-screen">
      <Stack gap="md">
        <Title order={2}>{t('graduationPaths.analyticsTitle')}</Title>
        {(sports.data?.length ?? 0) > 1 && (
          <SegmentedControl
            value={String(sportId ?? '')}
            onChange={setChosen}
            data={(sports.data ?? []).map((sport) => ({ value: String(sport.id), label: sport.name }))}
          />
        )}
        {analytics.isPending && sportId ? (
          <Center py="xl">
            <Loader />
          </Center>
        ) : belts.length === 0 ? (
          <Text c="dimmed">{t('graduationPaths.empty')}</Text>
        ) : (
          <SimpleGrid cols={isDesktop ? 3 : 1} spacing="sm">
            {belts.map((belt) => (
              <BeltCard key={belt.grade.id} belt={belt} />
            ))}
          </SimpleGrid>
        )}
      </Stack>
    </Box>
  );
}

function BeltCard({ belt }: { belt: BeltAnalytics }) {
  const { t } = useTranslation('owner');
  const duration = useDuration();
  const rows: [string, number][] = [
    ['average', belt.avgDays],
    ['median', belt.medianDays],
    ['minimum', belt.minDays],
    ['maximum', belt.maxDays],
  ];
  return (
    <Card withBorder radius="md" data-testid={`belt-analytics-${belt.grade.code}`}>
      <Stack gap="xs">
        <Group>
          <BeltDot code={belt.grade.code} size={18} />
          <Text fw={700}>{belt.grade.name}</Text>
        </Group>
        <Text size="sm" c="dimmed">
          {t('graduationPaths.studentCount', { students: belt.studentCount })}
        </Text>
        {rows.map(([key, days]) => (
          <Group key={key} justify="space-between">
            <Text size="sm">{t(`graduationPaths.analytics.${key}`)}</Text>
            <Text size="sm" fw={600}>
              {duration(days)}
            </Text>
          </Group>
        ))}
      </Stack>
    </Card>
  );
}

import {
  Alert,
  Avatar,
  Badge,
  Box,
  Button,
  Card,
  Center,
  Group,
  Loader,
  Progress,
  Skeleton,
  Stack,
  Tabs,
  Text,
  Title,
  UnstyledButton,
} from '@mantine/core';
import { createFileRoute, Navigate, useNavigate } from '@tanstack/react-router';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { usePathLadder } from '@/components/graduationPaths/gradeLookup';
import { PendingRuleUpdate } from '@/components/graduationPaths/PendingRuleUpdate';
import { useConfirmPathDeletion } from '@/components/graduationPaths/useConfirmPathDeletion';
import { BeltDot } from '@/components/graduations/BeltDot';
import { useGraduationPath, usePathStats, usePathStudents } from '@/hooks/graduationPaths/useGraduationPaths';
import { useResponsiveLayout } from '@/hooks/navigation/useResponsiveLayout';
import type { GraduationPath, StudentProgressRow } from '@/services/graduationPathsApi';
import { useIsAcademyManager, useIsAcademyOwner } from '@/stores/profileRoles';
import { useActiveAcademyId } from '@/stores/profileStore';

export const Route = createFileRoute('/(app)/owner/graduation-paths/$id')({
  staticData: { title: 'ownerGraduationPaths' },
  component: PathDetailScreen,
});

function PathDetailScreen() {
  const isManager = useIsAcademyManager();
  const { id } = Route.useParams();
  const academyId = useActiveAcademyId();
  if (!isManager) return <Navigate to="/" replace />;
  return <PathDetail academyId={academyId} pathId={Number(id) || null} />;
}

function PathDetail({ academyId, pathId }: { academyId: number | null; pathId: number | null }) {
  const { t } = useTranslation(['owner', 'common']);
  const navigate = useNavigate();
  const { contentMaxWidth } = useResponsiveLayout();
  const isOwner = useIsAcademyOwner();
  const path = useGraduationPath(academyId, pathId);
  const confirmPathDeletion = useConfirmPathDeletion(academyId);

  if (path.isPending)
    return (
      <Center py="xl">
        <Loader />
      </Center>
    );
  if (path.isError || !path.data || academyId === null)
    return (
      <Text c="red" p="md">
        {t('graduationPaths.errors.loadFailed')}
      </Text>
    );
  const current = path.data;
  const confirmDelete = () =>
    confirmPathDeletion(current, () => void navigate({ to: '/owner/graduation-paths' }));

  return (
    <Box mx="auto" w="100%" maw={contentMaxWidth} p="md" data-testid="graduation-path-detail">
      <Stack gap="md">
        <Group justify="space-between">
          <Title order={2}>{current.name}</Title>
          {isOwner && (
            <Group gap="xs">
              <Button
                variant="default"
                onClick={() => void navigate({ to: '/graduation-path-form', search: { id: current.id } })}
                data-testid="graduation-path-edit"
              >
                {t('graduationPaths.detail.edit')}
              </Button>
              <Button
                color="red"
                variant="light"
                onClick={confirmDelete}
                data-testid="graduation-path-delete"
              >
                {t('graduationPaths.detail.delete')}
              </Button>
            </Group>
          )}
        </Group>
        <PathSummary path={current} />
        <PendingRuleUpdate academyId={academyId} path={current} canDecide={isOwner} />
        {current.description && <Text>{current.description}</Text>}
        <CriteriaList path={current} />
        <PathStudents academyId={academyId} path={current} />
      </Stack>
    </Box>
  );
}

function PathSummary({ path }: { path: GraduationPath }) {
  const { t } = useTranslation('owner');
  const { sport, gradeById } = usePathLadder(path.sportId);
  const target = gradeById(path.gradeId);
  const nonCompliant = path.complianceStatus === 'non_compliant';
  return (
    <Stack gap="sm">
      <Card withBorder radius="md">
        <Group>
          {target && <BeltDot code={target.code} size={22} />}
          <Stack gap={2} style={{ flex: 1 }}>
            <Text fw={700}>{path.name}</Text>
            <Text size="sm" c="dimmed">
              {[sport?.name, target?.name].filter(Boolean).join(' · ')}
            </Text>
          </Stack>
          <Badge
            color={path.origin === 'default' ? (nonCompliant ? 'orange' : 'blue') : 'gray'}
            variant="light"
          >
            {t(
              path.origin === 'default' ? 'graduationPaths.origin.default' : 'graduationPaths.origin.custom',
            )}
          </Badge>
          {path.isModified && <Badge variant="outline">{t('graduationPaths.origin.modified')}</Badge>}
          <Badge color={path.active ? 'teal' : 'gray'}>
            {t(path.active ? 'graduationPaths.active' : 'graduationPaths.inactive')}
          </Badge>
        </Group>
      </Card>
      {path.origin === 'default' && path.complianceStatus && (
        <Alert
          color={nonCompliant ? 'orange' : 'teal'}
          title={t(
            nonCompliant ? 'graduationPaths.federation.nonCompliant' : 'graduationPaths.federation.compliant',
          )}
          data-testid="graduation-path-compliance"
        >
          {t(
            nonCompliant
              ? 'graduationPaths.federation.nonCompliantDescription'
              : 'graduationPaths.federation.compliantDescription',
          )}
        </Alert>
      )}
    </Stack>
  );
}

function CriteriaList({ path }: { path: GraduationPath }) {
  const { t } = useTranslation('owner');
  const navigate = useNavigate();
  if (!path.criteria.length)
    return (
      <Group data-testid="graduation-path-no-criteria">
        <Text c="dimmed">{t('graduationPaths.detail.noCriteria')}</Text>
        <Button
          size="xs"
          variant="default"
          onClick={() => void navigate({ to: '/graduation-path-form', search: { id: path.id } })}
        >
          {t('graduationPaths.detail.edit')}
        </Button>
      </Group>
    );
  return (
    <Card withBorder radius="md">
      <Stack gap={4}>
        <Text fw={700}>{t('graduationPaths.form.criteriaSection')}</Text>
        {path.criteria.map((criterion) => (
          <Group
            key={criterion.type}
            justify="space-between"
            data-testid={`graduation-path-criterion-${criterion.type}`}
          >
            <Text>{t(`graduationPaths.criteria.${criterion.type}`)}</Text>
            <Text fw={600}>
              {criterion.type === 'time_since_last_belt'
                ? t('graduationPaths.months', { months: criterion.minMonths ?? 0 })
                : criterion.threshold}
            </Text>
          </Group>
        ))}
      </Stack>
    </Card>
  );
}

type StudentTab = 'all' | 'qualified' | 'inProgress';

function PathStudents({ academyId, path }: { academyId: number; path: GraduationPath }) {
  const { t } = useTranslation('owner');
  const stats = usePathStats(academyId, path.id);
  const [tab, setTab] = useState<StudentTab>('all');
  const filters = tab === 'all' ? {} : { completed: tab === 'qualified' };
  const students = usePathStudents(academyId, path.id, filters);
  const rows = students.data?.pages.flatMap((page) => page.students) ?? [];
  const sentinel = useRef<HTMLDivElement>(null);
  const { hasNextPage, isFetchingNextPage, fetchNextPage } = students;
  useEffect(() => {
    const node = sentinel.current;
    if (!node || !hasNextPage) return;
    const observer = new IntersectionObserver((entries) => {
      if (entries.some((entry) => entry.isIntersecting) && !isFetchingNextPage) void fetchNextPage();
    });
    observer.observe(node);
    return () => observer.disconnect();
  }, [hasNextPage, isFetchingNextPage, fetchNextPage]);

  const qualified = stats.data?.qualifiedStudents ?? 0;
  const total = stats.data?.totalStudents ?? 0;
  return (
    <Stack gap="sm">
      {stats.data && (
        <Stack gap={4} data-testid="graduation-path-stats">
          <Text fw={600}>
            {t('graduationPaths.qualifiedStudents', {
              qualified,
              total,
              percent: stats.data.percentage.toFixed(1),
            })}
          </Text>
          <Progress value={stats.data.percentage} color="teal" />
        </Stack>
      )}
      <Tabs value={tab} onChange={(value) => setTab((value as StudentTab) ?? 'all')}>
        <Tabs.List>
          <Tabs.Tab value="all" rightSection={<Badge size="xs">{total}</Badge>}>
            {t('graduationPaths.tabs.all')}
          </Tabs.Tab>
          <Tabs.Tab value="qualified" rightSection={<Badge size="xs">{qualified}</Badge>}>
            {t('graduationPaths.tabs.qualified')}
          </Tabs.Tab>
          <Tabs.Tab value="inProgress" rightSection={<Badge size="xs">{total - qualified}</Badge>}>
            {t('graduationPaths.tabs.inProgress')}
          </Tabs.Tab>
        </Tabs.List>
      </Tabs>
      {students.isPending
        ? Array.from({ length: 10 }, (_, index) => <Skeleton key={index} height={44} radius="md" />)
        : rows.map((row) => <StudentRow key={row.userId} pathId={path.id} row={row} />)}
      <div ref={sentinel} />
    </Stack>
  );
}

function StudentRow({ pathId, row }: { pathId: number; row: StudentProgressRow }) {
  const navigate = useNavigate();
  const percent = Math.round(row.globalPercent);
  return (
    <UnstyledButton
      onClick={() =>
        void navigate({
          to: '/student-progress',
          search: {
            pathId,
            userId: row.userId,
            firstName: row.firstName,
            lastName: row.lastName,
            ...(row.profilePictureUrl ? { photo: row.profilePictureUrl } : {}),
            ...(row.beltColor ? { belt: row.beltColor } : {}),
          },
        })
      }
      data-testid={`path-student-${row.userId}`}
    >
      <Group wrap="nowrap">
        <Avatar src={row.profilePictureUrl ?? undefined} radius="xl" />
        <Stack gap={2} style={{ flex: 1 }}>
          <Text fw={600}>
            {row.firstName} {row.lastName}
          </Text>
          <Progress value={row.globalPercent} color={row.completed ? 'teal' : 'blue'} />
        </Stack>
        <Text fw={700} c={row.completed ? 'teal' : undefined}>
          {percent}%
        </Text>
      </Group>
    </UnstyledButton>
  );
}

import {
  Alert,
  Box,
  Button,
  Center,
  Group,
  Loader,
  SegmentedControl,
  SimpleGrid,
  Stack,
  Text,
  Title,
} from '@mantine/core';
import { createFileRoute, Navigate, useNavigate } from '@tanstack/react-router';
import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { AdoptTemplate } from '@/components/graduationPaths/AdoptTemplate';
import { PathCard } from '@/components/graduationPaths/PathCard';
import { DEFAULT_PATH_SORT, sortPaths } from '@/components/graduationPaths/pathSort';
import { PathsTable } from '@/components/graduationPaths/PathsTable';
import { useConfirmPathDeletion } from '@/components/graduationPaths/useConfirmPathDeletion';
import { Icon } from '@/components/Icon';
import { sportNameIn, useSports } from '@/hooks/grades/useSports';
import { useAcademyPendingUpdates, useGraduationPaths } from '@/hooks/graduationPaths/useGraduationPaths';
import { useResponsiveLayout } from '@/hooks/navigation/useResponsiveLayout';
import type { GraduationPath } from '@/services/graduationPathsApi';
import { useIsAcademyManager, useIsAcademyOwner } from '@/stores/profileRoles';
import { useCurrentLanguage } from '@/stores/languageStore';
import { useActiveAcademyId } from '@/stores/profileStore';
import { useReferenceDataStore } from '@/stores/referenceDataStore';

export const Route = createFileRoute('/(app)/owner/graduation-paths/')({
  staticData: {
    title: 'ownerGraduationPaths',
    ownerMenu: {
      section: 'content',
      key: 'graduationPaths',
      icon: 'military_tech',
      order: 30,
      audience: 'academyManagers',
    },
  },
  component: GraduationPathsScreen,
});

type OriginFilter = 'all' | 'default' | 'custom';

function GraduationPathsScreen() {
  const isManager = useIsAcademyManager();
  if (!isManager) return <Navigate to="/" replace />;
  return <GraduationPathsList />;
}

/** The academy's paths by sport and origin; owners create them, professors follow them. */
function GraduationPathsList() {
  const { t } = useTranslation(['owner', 'common']);
  const navigate = useNavigate();
  const { contentMaxWidth, isTablet, isDesktop } = useResponsiveLayout();
  const academyId = useActiveAcademyId();
  const isOwner = useIsAcademyOwner();
  const paths = useGraduationPaths(academyId);
  const pending = useAcademyPendingUpdates(academyId);
  const sports = useSports();
  const sportIds = useMemo(() => [...new Set((paths.data ?? []).map((path) => path.sportId))], [paths.data]);
  const [chosenSport, setChosenSport] = useState<string | null>(null);
  const [origin, setOrigin] = useState<OriginFilter>('all');
  const defaultSport = isDesktop && sportIds.length > 1 ? 'all' : String(sportIds[0] ?? 'all');
  const sport = chosenSport ?? defaultSport;
  const [sort, setSort] = useState(DEFAULT_PATH_SORT);
  const language = useCurrentLanguage();
  const gradesBySlug = useReferenceDataStore((state) => state.gradesBySlug);
  const confirmDelete = useConfirmPathDeletion(academyId);
  const sportName = (id: number) => sportNameIn(sports.data, id);
  const sortOrderOf = (path: GraduationPath) => {
    const slug = sports.data?.find((candidate) => candidate.id === path.sportId)?.slug;
    const grades = slug ? gradesBySlug[slug]?.[language] : undefined;
    return (Array.isArray(grades) ? grades : []).find((grade) => grade.id === path.gradeId)?.sortOrder ?? 0;
  };
  const list = sortPaths(
    (paths.data ?? []).filter(
      (path) =>
        (sport === 'all' || String(path.sportId) === sport) && (origin === 'all' || path.origin === origin),
    ),
    isDesktop ? sort : DEFAULT_PATH_SORT,
    { sortOrderOf, sportNameOf: (path) => sportName(path.sportId) },
  );
  const open = (path: GraduationPath) =>
    void navigate({ to: '/owner/graduation-paths/$id', params: { id: String(path.id) } });
  const waiting = pending.data?.totalPendingUpdates ?? 0;

  let body;
  if (paths.isPending && academyId !== null)
    body = (
      <Center py="xl">
        <Loader />
      </Center>
    );
  else if (paths.isError) body = <Text c="red">{t('graduationPaths.errors.loadFailed')}</Text>;
  else if (!list.length)
    body = (
      <Stack gap={4} align="center" py="xl">
        <Text fw={600}>{t('graduationPaths.empty')}</Text>
        <Text c="dimmed">{t('graduationPaths.emptyDescription')}</Text>
      </Stack>
    );
  else if (isDesktop)
    body = (
      <PathsTable
        paths={list}
        sort={sort}
        onSort={setSort}
        onOpen={open}
        onEdit={
          isOwner
            ? (path) => void navigate({ to: '/graduation-path-form', search: { id: path.id } })
            : undefined
        }
        onDelete={isOwner ? (path) => confirmDelete(path) : undefined}
      />
    );
  else
    body = (
      <SimpleGrid cols={isTablet ? 2 : 1} spacing="sm">
        {list.map((path) => (
          <PathCard key={path.id} path={path} onOpen={() => open(path)} />
        ))}
      </SimpleGrid>
    );

  return (
    <Box
      mx="auto"
      w="100%"
      maw={isDesktop ? undefined : contentMaxWidth}
      p="md"
      data-testid="graduation-paths-screen"
    >
      <Stack gap="md">
        <Group justify="space-between" align="flex-end">
          <Title order={1}>{t('graduationPaths.header')}</Title>
          <Group gap="xs">
            <Button
              variant="default"
              leftSection={<Icon name="insights" size={18} />}
              onClick={() => void navigate({ to: '/owner/graduation-paths/analytics' })}
              data-testid="graduation-paths-analytics"
            >
              {t('graduationPaths.analyticsTitle')}
            </Button>
            {isOwner && (
              <Button
                leftSection={<Icon name="add" size={18} />}
                onClick={() => void navigate({ to: '/graduation-path-form' })}
                data-testid="graduation-paths-new"
              >
                {t('graduationPaths.newPath')}
              </Button>
            )}
          </Group>
        </Group>
        {waiting > 0 && (
          <Alert
            color="orange"
            title={t('graduationPaths.federation.pendingUpdatesBannerTitle')}
            data-testid="graduation-paths-pending"
          >
            {t('graduationPaths.federation.pendingUpdatesCount', { total: waiting })}
          </Alert>
        )}
        {isOwner && academyId !== null && <AdoptTemplate academyId={academyId} sportNameOf={sportName} />}
        <Group gap="sm">
          {sportIds.length > 1 && (
            <SegmentedControl
              value={sport}
              onChange={setChosenSport}
              data={[
                { value: 'all', label: t('graduationPaths.allSports') },
                ...sportIds.map((id) => ({ value: String(id), label: sportName(id) })),
              ]}
            />
          )}
          <SegmentedControl
            value={origin}
            onChange={(value) => setOrigin(value as OriginFilter)}
            data={[
              { value: 'all', label: t('graduationPaths.origin.all') },
              { value: 'default', label: t('graduationPaths.origin.default') },
              { value: 'custom', label: t('graduationPaths.origin.custom') },
            ]}
          />
        </Group>
        {body}
      </Stack>
    </Box>
  );
}

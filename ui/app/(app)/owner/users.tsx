import { ActionIcon, Box, Button, Center, Group, Loader, Stack, Text, Title } from '@mantine/core';
import { useDebouncedValue } from '@mantine/hooks';
import { createFileRoute, Navigate, useRouter } from '@tanstack/react-router';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Icon } from '@/components/Icon';
import { useMemberActions } from '@/components/members/useMemberActions';
import { ListEnd } from '@/components/members/ListEnd';
import { MemberRow } from '@/components/members/MemberRow';
import { RosterFilters, SEARCH_PAUSE_MS } from '@/components/members/RosterFilters';
import { DEFAULT_USER_FILTERS, filtersToQuery, type UserFilters } from '@/components/members/userFilters';
import { UsersTable, type TableSort } from '@/components/members/UsersTable';
import { rosterPageSize, useOwnerUsers } from '@/hooks/members/useOwnerUsers';
import { useResponsiveLayout } from '@/hooks/navigation/useResponsiveLayout';
import type { User } from '@/services/authApi';
import { useNavigationStore } from '@/stores/navigationStore';
import { useIsAcademyOwner } from '@/stores/profileRoles';
import { useActiveAcademyId } from '@/stores/profileStore';

interface OwnerUsersSearch {
  status?: 'pending_for_approval';
  from?: 'dashboard';
}

export const Route = createFileRoute('/(app)/owner/users')({
  staticData: {
    title: 'ownerUsers',
    palette: { key: 'users', kind: 'navigation', icon: 'group', audience: 'academyManagers', order: 80 },
    ownerMenu: { section: 'management', key: 'users', icon: 'group', order: 50, audience: 'academyOwners' },
  },
  validateSearch: (search: Record<string, unknown>): OwnerUsersSearch => ({
    ...(search.status === 'pending_for_approval' ? { status: 'pending_for_approval' as const } : {}),
    ...(search.from === 'dashboard' ? { from: 'dashboard' as const } : {}),
  }),
  component: OwnerUsersScreen,
});

/** Below this width the table needs the room the main side bar takes. */
const COLLAPSE_SIDEBAR_BELOW = 1535;

function OwnerUsersScreen() {
  const isOwner = useIsAcademyOwner();
  if (!isOwner) return <Navigate to="/owner" replace />;
  return <OwnerUsers />;
}

function OwnerUsers() {
  const { t } = useTranslation(['owner', 'common']);
  const router = useRouter();
  const search = Route.useSearch();
  const { isMobile, isDesktop } = useResponsiveLayout();
  const academyId = useActiveAcademyId();
  const [filters, setFilters] = useState<UserFilters>(() => ({
    ...DEFAULT_USER_FILTERS,
    status: search.status ? [search.status] : [],
  }));
  const [sort, setSort] = useState<TableSort>({ orderBy: 'firstName', orderDir: 'asc' });
  const [text, setText] = useState('');
  const [debounced] = useDebouncedValue(text, SEARCH_PAUSE_MS);
  // The screen's own sort (changed by the table headers) replaces the filter screen's.
  const query = { ...filtersToQuery(filters, debounced), ...sort };
  const roster = useOwnerUsers(academyId, query, rosterPageSize(isDesktop));
  const [shownOnce, setShownOnce] = useState(false);
  if (!shownOnce && roster.users.length > 0) setShownOnce(true);
  const actions = useMemberActions({ feedback: 'toast', withUserName: true });
  const setSidebarCollapsed = useNavigationStore((state) => state.setSidebarCollapsed);
  useEffect(() => {
    if (isDesktop && window.innerWidth < COLLAPSE_SIDEBAR_BELOW) setSidebarCollapsed(true);
    // Once on opening: the user may widen the side bar again afterwards.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const open = (member: User) =>
    void router.navigate({
      to: '/profile/$id' as '/',
      params: { id: String(member.id) } as never,
      search: (isMobile ? {} : { layout: 'owner' }) as never,
    });

  const title =
    search.status === 'pending_for_approval' ? t('menu.pendingApproval.title') : t('menu.users.title');

  const newButton = (
    <Button
      leftSection={<Icon name="person_add" size={18} />}
      onClick={() =>
        void router.navigate({
          to: '/user-form' as '/',
          search: {
            hideAcademySelection: true,
            defaultAcademyId: academyId ?? undefined,
            canToggleManaged: false,
            isManaged: true,
          } as never,
        })
      }
      data-testid="new-member"
    >
      {t('users.newButton')}
    </Button>
  );

  if (!shownOnce && roster.isLoading)
    return (
      <Center h="100%" p="xl">
        <Stack align="center">
          <Loader />
          <Text c="dimmed">{t('users.loading')}</Text>
        </Stack>
      </Center>
    );

  return (
    <Stack
      gap="md"
      p={isMobile ? 'sm' : 'lg'}
      maw={isDesktop ? undefined : 760}
      mx="auto"
      w="100%"
      pb={isDesktop ? undefined : 80}
    >
      <Group justify="space-between" wrap="nowrap">
        <Group gap="xs" wrap="nowrap">
          {search.from === 'dashboard' && (
            <ActionIcon
              variant="subtle"
              onClick={() => router.history.back()}
              aria-label={t('common:buttons.close')}
            >
              <Icon name="arrow_back" size={20} />
            </ActionIcon>
          )}
          <Title order={2}>{title}</Title>
        </Group>
        {isDesktop && newButton}
      </Group>
      <RosterFilters
        filters={filters}
        onFiltersChange={setFilters}
        search={text}
        onSearchChange={setText}
        hideStatusFilter={false}
      />
      <Text size="sm" c="dimmed" data-testid="member-count">
        {t('users.count', { count: roster.total })}
      </Text>
      {roster.isLoading ? (
        <Center p="xl">
          <Loader />
        </Center>
      ) : roster.users.length === 0 ? (
        <Center p="xl">
          <Text c="dimmed">{t('common:users.empty.noUsersFound')}</Text>
        </Center>
      ) : (
        <Box data-testid="member-list">
          {isDesktop ? (
            <UsersTable
              users={roster.users}
              academyId={academyId}
              sort={sort}
              onSort={setSort}
              onOpen={open}
              isCurrentUserMainOwner
              {...actions}
            />
          ) : (
            <Stack gap="xs">
              {roster.users.map((user) => (
                <MemberRow
                  key={user.id}
                  user={user}
                  academyId={academyId}
                  onOpen={open}
                  isCurrentUserMainOwner
                  {...actions}
                />
              ))}
            </Stack>
          )}
          <ListEnd
            hasNextPage={roster.hasNextPage}
            isFetchingNextPage={roster.isFetchingNextPage}
            fetchNextPage={roster.fetchNextPage}
            moreLabel={t('users.loadMore')}
          />
        </Box>
      )}
      {!isDesktop && (
        <Box pos="sticky" bottom={0} py="sm" bg="var(--mantine-color-body)">
          <Group grow>{newButton}</Group>
        </Box>
      )}
    </Stack>
  );
}

import {
  ActionIcon,
  Badge,
  Button,
  Center,
  Chip,
  Collapse,
  Group,
  Loader,
  MultiSelect,
  Paper,
  Select,
  Stack,
  Text,
  TextInput,
  Title,
} from '@mantine/core';
import { useDebouncedValue } from '@mantine/hooks';
import { createFileRoute, Navigate, useRouter } from '@tanstack/react-router';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Icon } from '@/components/Icon';
import { MemberRow, statusKey } from '@/components/members/MemberRow';
import {
  activeFilterCount,
  DEFAULT_USER_FILTERS,
  filtersToQuery,
  MEMBER_STATUSES,
  type UserFilters,
} from '@/components/members/userFilters';
import { BELT_COLORS } from '@/constants/belts';
import { useBlockUser, useValidateUser } from '@/hooks/members/useMembershipMutations';
import { useOwnerUsers } from '@/hooks/members/useOwnerUsers';
import { useBeltLabel } from '@/hooks/grades/useGrades';
import { useResponsiveLayout } from '@/hooks/navigation/useResponsiveLayout';
import { showAlert } from '@/lib/alerts';
import { toast } from '@/lib/toast';
import type { User } from '@/services/authApi';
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

const SEARCH_PAUSE_MS = 400;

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
  const beltLabel = useBeltLabel();
  const [filters, setFilters] = useState<UserFilters>(() => ({
    ...DEFAULT_USER_FILTERS,
    status: search.status ? [search.status] : [],
  }));
  const [text, setText] = useState('');
  const [debounced] = useDebouncedValue(text, SEARCH_PAUSE_MS);
  const [filtersOpen, setFiltersOpen] = useState(false);
  const roster = useOwnerUsers(academyId, filtersToQuery(filters, debounced), isDesktop ? 1000 : 20);
  const validate = useValidateUser();
  const block = useBlockUser();
  const count = activeFilterCount(filters);

  const confirmValidate = (user: User) =>
    showAlert({
      title: t('users.validate.title'),
      message: t('users.validate.message', { firstName: user.firstName, lastName: user.lastName }),
      buttons: [
        { text: t('common:buttons.cancel'), style: 'cancel' },
        {
          text: t('users.validate.button'),
          onPress: () =>
            validate.mutate(user.id, {
              onSuccess: () =>
                showAlert({
                  title: t('common:success.title'),
                  message: t('users.validate.success', { firstName: user.firstName }),
                }),
              onError: () => toast.error(t('users.validate.error')),
            }),
        },
      ],
    });

  const confirmBlock = (user: User) =>
    showAlert({
      title: t('users.block.title'),
      message: t('users.block.message', { firstName: user.firstName, lastName: user.lastName }),
      buttons: [
        { text: t('common:buttons.cancel'), style: 'cancel' },
        {
          text: t('users.block.button'),
          style: 'destructive',
          onPress: () =>
            block.mutate(user.id, {
              onSuccess: () =>
                showAlert({
                  title: t('common:success.title'),
                  message: t('users.block.success', { firstName: user.firstName }),
                }),
              onError: () => toast.error(t('users.block.error')),
            }),
        },
      ],
    });

  const title =
    search.status === 'pending_for_approval' ? t('menu.pendingApproval.title') : t('menu.users.title');
  const chips = [
    ...filters.status.map((value) => ({
      key: `status-${value}`,
      label: t(`common:userItem.status.${statusKey(value)}`, { defaultValue: value }),
      remove: () => setFilters((f) => ({ ...f, status: f.status.filter((s) => s !== value) })),
    })),
    ...filters.grades.map((value) => ({
      key: `grade-${value}`,
      label: beltLabel(value),
      remove: () => setFilters((f) => ({ ...f, grades: f.grades.filter((g) => g !== value) })),
    })),
    ...(filters.gender
      ? [
          {
            key: 'gender',
            label: t(`common:labels.${filters.gender}`),
            remove: () => setFilters((f) => ({ ...f, gender: null })),
          },
        ]
      : []),
  ];

  return (
    <Stack gap="md" p={isMobile ? 'sm' : 'lg'} maw={isDesktop ? undefined : 760} mx="auto" w="100%">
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
      </Group>
      <Group wrap="nowrap" gap="xs">
        <TextInput
          style={{ flex: 1 }}
          placeholder={t('common:users.searchPlaceholder')}
          leftSection={<Icon name="search" size={18} />}
          value={text}
          onChange={(event) => setText(event.currentTarget.value)}
          data-testid="member-search"
        />
        <Button
          variant={count ? 'filled' : 'default'}
          onClick={() => setFiltersOpen((open) => !open)}
          rightSection={
            count ? (
              <Badge size="sm" circle color="red" data-testid="filter-count">
                {count}
              </Badge>
            ) : null
          }
          data-testid="filter-button"
        >
          {t('users.filters')}
        </Button>
      </Group>
      <Collapse expanded={filtersOpen}>
        <Paper withBorder p="md" radius="md">
          <Stack gap="sm">
            <Text size="sm" fw={600}>
              {t('users.statusFilter')}
            </Text>
            <Chip.Group
              multiple
              value={filters.status}
              onChange={(status) => setFilters((f) => ({ ...f, status }))}
            >
              <Group gap="xs">
                {MEMBER_STATUSES.map((status) => (
                  <Chip key={status} value={status} size="xs" data-testid={`status-${status}`}>
                    {t(`common:userItem.status.${statusKey(status)}`)}
                  </Chip>
                ))}
              </Group>
            </Chip.Group>
            <MultiSelect
              label={t('users.beltFilter')}
              data={BELT_COLORS.map(({ code }) => ({ value: code, label: beltLabel(code) }))}
              value={filters.grades}
              onChange={(grades) => setFilters((f) => ({ ...f, grades }))}
              searchable
              clearable
              data-testid="belt-filter"
            />
            <Select
              label={t('users.genderFilter')}
              data={(['male', 'female', 'other'] as const).map((value) => ({
                value,
                label: t(`common:labels.${value}`),
              }))}
              value={filters.gender}
              onChange={(gender) => setFilters((f) => ({ ...f, gender: gender as UserFilters['gender'] }))}
              clearable
            />
            <Group justify="flex-end">
              <Button variant="subtle" onClick={() => setFilters({ ...DEFAULT_USER_FILTERS })}>
                {t('users.resetFilters')}
              </Button>
            </Group>
          </Stack>
        </Paper>
      </Collapse>
      {chips.length > 0 && (
        <Group gap={6}>
          {chips.map((chip) => (
            <Badge
              key={chip.key}
              variant="light"
              rightSection={
                <ActionIcon size="xs" variant="transparent" onClick={chip.remove} aria-label={chip.label}>
                  <Icon name="close" size={12} />
                </ActionIcon>
              }
            >
              {chip.label}
            </Badge>
          ))}
        </Group>
      )}
      <Text size="sm" c="dimmed" data-testid="member-count">
        {t('users.count', { count: roster.total })}
      </Text>
      {roster.isLoading ? (
        <Center p="xl">
          <Stack align="center">
            <Loader />
            <Text c="dimmed">{t('users.loading')}</Text>
          </Stack>
        </Center>
      ) : roster.users.length === 0 ? (
        <Center p="xl">
          <Text c="dimmed">{t('common:users.empty.noUsersFound')}</Text>
        </Center>
      ) : (
        <Stack gap="xs" data-testid="member-list">
          {roster.users.map((user) => (
            <MemberRow
              key={user.id}
              user={user}
              academyId={academyId}
              onOpen={(member) =>
                void router.navigate({
                  to: '/profile/$id' as '/',
                  params: { id: String(member.id) } as never,
                  search: (isMobile ? {} : { layout: 'owner' }) as never,
                })
              }
              onValidate={confirmValidate}
              onBlock={confirmBlock}
            />
          ))}
          {roster.hasNextPage && (
            <Button
              variant="subtle"
              onClick={() => void roster.fetchNextPage()}
              loading={roster.isFetchingNextPage}
            >
              {t('users.loadMore')}
            </Button>
          )}
        </Stack>
      )}
    </Stack>
  );
}

import { Center, Chip, Group, Loader, Stack, Table, Text, Title } from '@mantine/core';
import { createFileRoute, Navigate, useRouter } from '@tanstack/react-router';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import {
  DEFAULT_INACTIVE_DAYS,
  INACTIVE_DAY_CHOICES,
  lastAttendedText,
  type InactiveUser,
} from '@/components/members/inactiveUsers';
import { ListEnd } from '@/components/members/ListEnd';
import { useInactiveUsersInfinite } from '@/hooks/members/useInactiveUsers';
import { useResponsiveLayout } from '@/hooks/navigation/useResponsiveLayout';
import { useIsAcademyOwner } from '@/stores/profileRoles';
import { useActiveAcademyId } from '@/stores/profileStore';
import { getLanguageDateLocale } from '@/utils/dateLocale';

export const Route = createFileRoute('/(app)/owner/inactive-users')({
  staticData: {
    title: 'ownerInactiveUsers',
    ownerMenu: {
      section: 'management',
      key: 'inactiveUsers',
      icon: 'person_off',
      order: 60,
      audience: 'academyOwners',
    },
  },
  component: InactiveUsersScreen,
});

function InactiveUsersScreen() {
  const isOwner = useIsAcademyOwner();
  if (!isOwner) return <Navigate to="/owner" replace />;
  return <InactiveUsers />;
}

function InactiveUsers() {
  const { t, i18n } = useTranslation(['owner', 'common']);
  const router = useRouter();
  const { isMobile, isDesktop } = useResponsiveLayout();
  const academyId = useActiveAcademyId();
  const [days, setDays] = useState<number>(DEFAULT_INACTIVE_DAYS);
  const list = useInactiveUsersInfinite(academyId, days);
  const locale = getLanguageDateLocale(i18n.language);

  const open = (entry: InactiveUser) =>
    void router.navigate({
      to: '/profile/$id' as '/',
      params: { id: String(entry.user.id) } as never,
      search: (isDesktop ? { layout: 'owner' } : {}) as never,
    });

  return (
    <Stack gap="md" p={isMobile ? 'sm' : 'lg'} maw={isDesktop ? undefined : 760} mx="auto" w="100%">
      <Title order={2}>{t('inactiveUsers.title')}</Title>
      <Stack gap={6}>
        <Text size="sm" fw={600}>
          {t('inactiveUsers.daysFilter')}
        </Text>
        <Chip.Group value={String(days)} onChange={(value) => setDays(Number(value))}>
          <Group gap="xs">
            {INACTIVE_DAY_CHOICES.map((choice) => (
              <Chip key={choice} value={String(choice)} size="sm" data-testid={`inactive-days-${choice}`}>
                {t('inactiveUsers.days', { count: choice })}
              </Chip>
            ))}
          </Group>
        </Chip.Group>
      </Stack>
      <Text size="sm" c="dimmed" data-testid="inactive-count">
        {t('inactiveUsers.count', { count: list.total })}
      </Text>
      {list.isLoading ? (
        <Center p="xl">
          <Loader />
        </Center>
      ) : list.entries.length === 0 ? (
        <Center p="xl">
          <Text c="dimmed">{t('inactiveUsers.empty')}</Text>
        </Center>
      ) : (
        <Table highlightOnHover data-testid="inactive-list">
          <Table.Thead>
            <Table.Tr>
              <Table.Th>{t('inactiveUsers.name')}</Table.Th>
              {isDesktop && <Table.Th>{t('inactiveUsers.email')}</Table.Th>}
              <Table.Th>{t('inactiveUsers.lastAttended')}</Table.Th>
            </Table.Tr>
          </Table.Thead>
          <Table.Tbody>
            {list.entries.map((entry) => (
              <Table.Tr
                key={entry.user.id}
                onClick={() => open(entry)}
                style={{ cursor: 'pointer' }}
                data-testid={`inactive-${entry.user.id}`}
              >
                <Table.Td>
                  {entry.user.first_name} {entry.user.last_name}
                </Table.Td>
                {isDesktop && <Table.Td>{entry.user.email ?? ''}</Table.Td>}
                <Table.Td>
                  {lastAttendedText(entry.last_attended_at, locale) ?? t('inactiveUsers.never')}
                </Table.Td>
              </Table.Tr>
            ))}
          </Table.Tbody>
        </Table>
      )}
      <ListEnd
        hasNextPage={list.hasNextPage}
        isFetchingNextPage={list.isFetchingNextPage}
        fetchNextPage={list.fetchNextPage}
        moreLabel={t('users.loadMore')}
      />
    </Stack>
  );
}

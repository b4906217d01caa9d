import { Center, Loader, Stack, Text, Title } from '@mantine/core';
import { useDebouncedValue } from '@mantine/hooks';
import { createFileRoute, useRouter } from '@tanstack/react-router';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ListEnd } from '@/components/members/ListEnd';
import { MemberRow } from '@/components/members/MemberRow';
import { RosterFilters, SEARCH_PAUSE_MS } from '@/components/members/RosterFilters';
import { DEFAULT_USER_FILTERS, filtersToQuery, type UserFilters } from '@/components/members/userFilters';
import { useMemberActions } from '@/components/members/useMemberActions';
import { rosterPageSize, useOwnerUsers } from '@/hooks/members/useOwnerUsers';
import { useResponsiveLayout } from '@/hooks/navigation/useResponsiveLayout';
import type { User } from '@/services/authApi';
import { useIsAcademyOwner } from '@/stores/profileRoles';
import { useActiveAcademyId } from '@/stores/profileStore';

export const Route = createFileRoute('/(app)/academy-members')({
  component: AcademyMembersScreen,
});

/**
 * The academy's roster as every member sees it. The service sends members who are not owners
 * only those in good standing; owners also get the count and the membership actions.
 */
function AcademyMembersScreen() {
  const { t } = useTranslation(['common', 'owner']);
  const router = useRouter();
  const { isMobile, isDesktop } = useResponsiveLayout();
  const academyId = useActiveAcademyId();
  const isOwner = useIsAcademyOwner();
  const [filters, setFilters] = useState<UserFilters>(DEFAULT_USER_FILTERS);
  const [text, setText] = useState('');
  const [debounced] = useDebouncedValue(text, SEARCH_PAUSE_MS);
  const roster = useOwnerUsers(
    academyId,
    filtersToQuery(filters, debounced),
    rosterPageSize(isDesktop),
    'academy',
  );
  const actions = useMemberActions({ feedback: 'alert', withUserName: false });
  // Rows of other members never reach non-owners; this only keeps a stale page from showing them.
  const users = isOwner
    ? roster.users
    : roster.users.filter((user) => {
        const status = user.user_roles?.find((entry) => entry.academy_id === academyId)?.status;
        return status !== 'blocked' && status !== 'owner_managed';
      });

  const open = (member: User) =>
    void router.navigate({ to: '/profile/$id' as '/', params: { id: String(member.id) } as never });

  if (roster.isLoading)
    return (
      <Center h="100%" p="xl">
        <Stack align="center">
          <Loader />
          <Text c="dimmed">{t('academyMembers.loading')}</Text>
        </Stack>
      </Center>
    );

  return (
    <Stack gap="md" p={isMobile ? 'sm' : 'lg'} maw={760} mx="auto" w="100%" data-testid="academy-members">
      <Title order={2}>{t('academyMembers.title')}</Title>
      <RosterFilters
        filters={filters}
        onFiltersChange={setFilters}
        search={text}
        onSearchChange={setText}
        hideStatusFilter={!isOwner}
      />
      {isOwner && (
        <Text size="sm" c="dimmed" data-testid="member-count">
          {t('academyMembers.count', { count: roster.total })}
        </Text>
      )}
      {users.length === 0 ? (
        <Center p="xl">
          <Text c="dimmed">{t('users.empty.noUsersFound')}</Text>
        </Center>
      ) : (
        <Stack gap="xs" data-testid="member-list">
          {users.map((user) => (
            <MemberRow
              key={user.id}
              user={user}
              academyId={academyId}
              onOpen={open}
              {...(isOwner ? actions : {})}
            />
          ))}
          <ListEnd
            hasNextPage={roster.hasNextPage}
            isFetchingNextPage={roster.isFetchingNextPage}
            fetchNextPage={roster.fetchNextPage}
            moreLabel={t('owner:users.loadMore')}
          />
        </Stack>
      )}
    </Stack>
  );
}

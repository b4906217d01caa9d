import { Avatar, Center, Group, Loader, Stack, Text, TextInput, Title, UnstyledButton } from '@mantine/core';
import { useDebouncedValue } from '@mantine/hooks';
import { createFileRoute, useRouter } from '@tanstack/react-router';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { Icon } from '@/components/Icon';
import { SEARCH_PAUSE_MS } from '@/components/members/RosterFilters';
import { useScreenSearchParams } from '@/components/navigation/modalLocation';
import { useOwnerUsers } from '@/hooks/members/useOwnerUsers';
import type { User } from '@/services/authApi';
import { useActiveAcademyId } from '@/stores/profileStore';

export const Route = createFileRoute('/user-selector')({
  staticData: { modal: true },
  component: UserSelectorScreen,
});

/** The opener reads the choice once the picker has gone, so the choice lands on the opener's address. */
const HAND_BACK_DELAY_MS = 100;

const PAGE_SIZE = 20;

/** Picks one member of the current academy and hands him back to the screen that opened the picker. */
function UserSelectorScreen() {
  const { t } = useTranslation('common');
  const router = useRouter();
  const close = useCloseModal('/');
  const role = useScreenSearchParams().get('role') || undefined;
  const academyId = useActiveAcademyId();
  const [text, setText] = useState('');
  const [debounced] = useDebouncedValue(text, SEARCH_PAUSE_MS);
  const q = debounced.trim();
  const roster = useOwnerUsers(academyId, { ...(role ? { role } : {}), ...(q ? { q } : {}) }, PAGE_SIZE);

  const choose = (user: User) => {
    close();
    setTimeout(() => {
      const location = router.state.location;
      void router.navigate({
        to: location.pathname as '/',
        search: {
          ...(location.search as Record<string, unknown>),
          selectedUserId: user.id,
          selectedUserName: `${user.firstName ?? ''} ${user.lastName ?? ''}`.trim(),
        } as never,
        replace: true,
      });
    }, HAND_BACK_DELAY_MS);
  };

  return (
    <ModalFrame onClose={close} label={t('userSelector.titleStudent')}>
      <Stack gap="md" maw={560} mx="auto" w="100%" data-testid="user-selector">
        <Title order={3}>{t('userSelector.titleStudent')}</Title>
        <TextInput
          placeholder={t('users.searchPlaceholder')}
          leftSection={<Icon name="search" size={18} />}
          value={text}
          onChange={(event) => setText(event.currentTarget.value)}
          data-testid="user-selector-search"
        />
        <Text size="sm" c="dimmed">
          {t('userSelector.count', { count: roster.total })}
        </Text>
        {roster.isLoading ? (
          <Center p="lg">
            <Loader />
          </Center>
        ) : roster.users.length === 0 ? (
          <Center p="lg">
            <Text c="dimmed">{t('users.empty.noUsersFound')}</Text>
          </Center>
        ) : (
          <Stack gap={4}>
            {roster.users.map((user) => (
              <UnstyledButton
                key={user.id}
                onClick={() => choose(user)}
                p="xs"
                data-testid={`pick-${user.id}`}
              >
                <Group gap="sm" wrap="nowrap">
                  <Avatar src={user.profilePictureUrl ?? undefined} radius="xl" size={36}>
                    {`${user.firstName?.[0] ?? ''}${user.lastName?.[0] ?? ''}`}
                  </Avatar>
                  <Text fw={500}>{`${user.firstName} ${user.lastName}`}</Text>
                </Group>
              </UnstyledButton>
            ))}
          </Stack>
        )}
      </Stack>
    </ModalFrame>
  );
}

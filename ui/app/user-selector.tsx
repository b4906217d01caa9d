import {
  Avatar,
  Box,
  Button,
  Center,
  Checkbox,
  Group,
  Loader,
  Stack,
  Text,
  TextInput,
  Title,
  UnstyledButton,
} from '@mantine/core';
import { useDebouncedValue } from '@mantine/hooks';
import { createFileRoute, useRouter } from '@tanstack/react-router';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { Icon } from '@/components/Icon';
import { ListEnd } from '@/components/members/ListEnd';
import { SEARCH_PAUSE_MS } from '@/components/members/RosterFilters';
import { selectionName, selectionParams } from '@/components/members/userSelection';
import { useScreenSearchParams } from '@/components/navigation/modalLocation';
import { rosterPageSize, useOwnerUsers } from '@/hooks/members/useOwnerUsers';
import { useResponsiveLayout } from '@/hooks/navigation/useResponsiveLayout';
import type { User } from '@/services/authApi';
import { useActiveAcademyId } from '@/stores/profileStore';

export const Route = createFileRoute('/user-selector')({
  staticData: { modal: true },
  component: UserSelectorScreen,
});

/** The opener reads the choice once the picker has gone, so the choice lands on the opener's address. */
const HAND_BACK_DELAY_MS = 100;

/**
 * Picks members of the current academy and hands them back to the screen that opened the
 * picker: one at a press, or several (`multiple=true`) confirmed together.
 */
function UserSelectorScreen() {
  const { t } = useTranslation(['common', 'owner']);
  const router = useRouter();
  const close = useCloseModal('/');
  const search = useScreenSearchParams();
  const role = search.get('role') || undefined;
  const multiple = search.get('multiple') === 'true';
  const academyId = useActiveAcademyId();
  const { isDesktop } = useResponsiveLayout();
  const [text, setText] = useState('');
  const [debounced] = useDebouncedValue(text, SEARCH_PAUSE_MS);
  const q = debounced.trim();
  const roster = useOwnerUsers(
    academyId,
    { ...(role ? { role } : {}), ...(q ? { q } : {}) },
    rosterPageSize(isDesktop),
  );
  // In the order chosen; kept across searches, which only change what is listed.
  const [chosen, setChosen] = useState<User[]>([]);
  const isChosen = (user: User) => chosen.some((entry) => entry.id === user.id);
  const title = multiple ? t('userSelector.titleMembers') : t('userSelector.titleStudent');

  const handBack = (users: User[]) => {
    close();
    setTimeout(() => {
      const location = router.state.location;
      void router.navigate({
        to: location.pathname as '/',
        search: {
          ...(location.search as Record<string, unknown>),
          ...selectionParams(users, multiple),
        } as never,
        replace: true,
      });
    }, HAND_BACK_DELAY_MS);
  };

  const press = (user: User) => {
    if (!multiple) {
      handBack([user]);
      return;
    }
    setChosen((current) =>
      current.some((entry) => entry.id === user.id)
        ? current.filter((entry) => entry.id !== user.id)
        : [...current, user],
    );
  };

  return (
    <ModalFrame onClose={close} label={title}>
      <Stack gap="md" maw={560} mx="auto" w="100%" data-testid="user-selector">
        <Title order={3}>{title}</Title>
        <TextInput
          placeholder={t('users.searchPlaceholder')}
          leftSection={<Icon name="search" size={18} />}
          value={text}
          onChange={(event) => setText(event.currentTarget.value)}
          data-testid="user-selector-search"
        />
        <Text size="sm" c="dimmed" data-testid="user-selector-count">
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
          <Stack gap={4} data-testid="user-selector-list">
            {roster.users.map((user) => (
              <UnstyledButton
                key={user.id}
                onClick={() => press(user)}
                p="xs"
                data-testid={`pick-${user.id}`}
                {...(multiple ? { 'aria-pressed': isChosen(user) } : {})}
              >
                <Group gap="sm" wrap="nowrap">
                  {multiple && (
                    <Checkbox
                      checked={isChosen(user)}
                      readOnly
                      tabIndex={-1}
                      aria-label={selectionName(user)}
                    />
                  )}
                  <Avatar src={user.profilePictureUrl ?? undefined} radius="xl" size={36}>
                    {`${user.firstName?.[0] ?? ''}${user.lastName?.[0] ?? ''}`}
                  </Avatar>
                  <Text fw={500}>{selectionName(user)}</Text>
                </Group>
              </UnstyledButton>
            ))}
            <ListEnd
              hasNextPage={roster.hasNextPage}
              isFetchingNextPage={roster.isFetchingNextPage}
              fetchNextPage={roster.fetchNextPage}
              moreLabel={t('owner:users.loadMore')}
            />
          </Stack>
        )}
        {multiple && (
          <Box pos="sticky" bottom={0} py="sm" bg="var(--mantine-color-body)">
            <Button
              fullWidth
              disabled={chosen.length === 0}
              onClick={() => handBack(chosen)}
              data-testid="user-selector-done"
            >
              {t('userSelector.done', { count: chosen.length })}
            </Button>
          </Box>
        )}
      </Stack>
    </ModalFrame>
  );
}

import { Button, Center, Group, Loader, Stack, Text, TextInput, Title } from '@mantine/core';
import { createFileRoute } from '@tanstack/react-router';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { useModalSearch } from '@/components/classes/useModalSearch';
import { pickableMembers, pickedMember } from '@/components/classes/memberPicking';
import { Icon } from '@/components/Icon';
import { MemberPickLine } from '@/components/classes/MemberPickLine';
import { useAcademyUsers } from '@/hooks/members/useAcademyUsers';
import type { User } from '@/services/authApi';
import { useProfessorPickerStore } from '@/stores/pickerStores';
import { useActiveAcademyId } from '@/stores/profileStore';

interface ProfessorSelectorSearch {
  currentProfessorId?: number;
  allowClear?: 'true';
}

const readProfessorSelectorSearch = (search: Record<string, unknown>): ProfessorSelectorSearch => {
  const id = Number(search.currentProfessorId);
  const out: ProfessorSelectorSearch = {};
  if (search.currentProfessorId != null && Number.isInteger(id) && id > 0) out.currentProfessorId = id;
  if (search.allowClear === 'true' || search.allowClear === true) out.allowClear = 'true';
  return out;
};

export const Route = createFileRoute('/professor-selector')({
  staticData: { modal: true },
  validateSearch: readProfessorSelectorSearch,
  component: ProfessorSelectorScreen,
});

const ROSTER_LIMIT = 999;

/** Picks a member of the current academy as a class's professor, for the form that asked. */
function ProfessorSelectorScreen() {
  const { t } = useTranslation('common');
  const { currentProfessorId, allowClear } = useModalSearch(readProfessorSelectorSearch);
  const close = useCloseModal('/');
  const academyId = useActiveAcademyId();
  const roster = useAcademyUsers(academyId, { limit: ROSTER_LIMIT });
  const [search, setSearch] = useState('');
  const current = new Set(currentProfessorId !== undefined ? [currentProfessorId] : []);
  const shown = pickableMembers(roster.data?.data ?? [], search, current);

  const pick = (user: User | null) => {
    useProfessorPickerStore.getState().deliver(user ? pickedMember(user) : null);
    close();
  };

  let list;
  if (roster.isPending && academyId !== null)
    list = (
      <Center py="lg">
        <Stack align="center" gap="xs">
          <Loader size="sm" />
          <Text c="dimmed">{t('professorSelector.loading')}</Text>
        </Stack>
      </Center>
    );
  else if (roster.isError) list = <Text c="red">{t('professorSelector.error')}</Text>;
  else if (shown.length === 0) list = <Text c="dimmed">{t('professorSelector.empty')}</Text>;
  else
    list = (
      <Stack gap="xs">
        {shown.map((user) => (
          <MemberPickLine
            key={user.id}
            user={user}
            academyId={academyId}
            onPress={() => pick(user)}
            testId={`professor-option-${user.id}`}
            highlighted={current.has(user.id)}
          />
        ))}
      </Stack>
    );

  return (
    <ModalFrame onClose={close} label={t('professorSelector.title')}>
      <Stack gap="md">
        <Title order={3}>{t('professorSelector.title')}</Title>
        <TextInput
          value={search}
          onChange={(event) => setSearch(event.currentTarget.value)}
          placeholder={t('professorSelector.search')}
          aria-label={t('professorSelector.search')}
          leftSection={<Icon name="search" size={20} />}
        />
        {roster.data && (
          <Text size="sm" c="dimmed">
            {t('professorSelector.count', { count: shown.length })}
          </Text>
        )}
        {list}
        <Group justify="flex-end">
          <Button variant="default" onClick={close}>
            {t('buttons.cancel')}
          </Button>
          {allowClear === 'true' && (
            <Button variant="light" onClick={() => pick(null)}>
              {t('professorSelector.clear')}
            </Button>
          )}
        </Group>
      </Stack>
    </ModalFrame>
  );
}

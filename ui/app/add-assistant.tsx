import { Button, Center, Checkbox, Group, Loader, Stack, Text, TextInput, Title } from '@mantine/core';
import { createFileRoute } from '@tanstack/react-router';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { useModalSearch } from '@/components/classes/useModalSearch';
import { fullName, idList, pickableMembers, pickedMember } from '@/components/classes/memberPicking';
import { Icon } from '@/components/Icon';
import { MemberPickLine } from '@/components/classes/MemberPickLine';
import { useAddAssistantProfessors, useRemoveAssistantProfessor } from '@/hooks/classes/useClassMutations';
import { useAcademyUsers } from '@/hooks/members/useAcademyUsers';
import { toast } from '@/lib/toast';
import { useAssistantPickerStore } from '@/stores/pickerStores';
import { useActiveAcademyId } from '@/stores/profileStore';

interface AddAssistantSearch {
  classId?: number;
  academyId?: number;
  existingAssistantIds?: string;
  professorId?: number;
}

const positive = (value: unknown) => {
  const id = Number(value);
  return value != null && Number.isInteger(id) && id > 0 ? id : undefined;
};

const readAddAssistantSearch = (search: Record<string, unknown>): AddAssistantSearch => ({
  classId: positive(search.classId),
  academyId: positive(search.academyId),
  existingAssistantIds:
    typeof search.existingAssistantIds === 'string' || typeof search.existingAssistantIds === 'number'
      ? String(search.existingAssistantIds)
      : undefined,
  professorId: positive(search.professorId),
});

export const Route = createFileRoute('/add-assistant')({
  staticData: { modal: true },
  validateSearch: readAddAssistantSearch,
  component: AddAssistantScreen,
});

const ROSTER_LIMIT = 999;

/**
 * Chooses a class's assistants among the academy's validated members. For a stored class the
 * changes are sent from here; for a rule being written they go back to its form.
 */
function AddAssistantScreen() {
  const { t } = useTranslation(['owner', 'common']);
  const search = useModalSearch(readAddAssistantSearch);
  const close = useCloseModal('/');
  const activeAcademyId = useActiveAcademyId();
  const academyId = search.academyId ?? activeAcademyId;
  const roster = useAcademyUsers(academyId, { limit: ROSTER_LIMIT, status: ['validated'] });
  const [initial] = useState(() => new Set(idList(search.existingAssistantIds)));
  const [chosen, setChosen] = useState(() => new Set(initial));
  const [text, setText] = useState('');
  const [saving, setSaving] = useState(false);
  const remove = useRemoveAssistantProfessor(academyId);
  const add = useAddAssistantProfessors(academyId);
  const members = roster.data?.data ?? [];
  const shown = pickableMembers(members, text, initial, { withEmail: true, exclude: search.professorId });
  const added = [...chosen].filter((id) => !initial.has(id));
  const removed = [...initial].filter((id) => !chosen.has(id));
  const changes = added.length + removed.length;

  const toggle = (id: number) =>
    setChosen((current) => {
      const next = new Set(current);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    });

  const save = async () => {
    if (changes === 0) return close();
    const classId = search.classId;
    if (classId === undefined) {
      const picked = members.filter((user) => chosen.has(user.id)).map(pickedMember);
      useAssistantPickerStore.getState().deliver(picked);
      return close();
    }
    setSaving(true);
    try {
      for (const userId of removed) await remove.mutateAsync({ classId, userId });
      if (added.length > 0) await add.mutateAsync({ classId, userIds: added });
      const parts = [
        added.length > 0 ? t('addAssistant.success.added', { count: added.length }) : null,
        removed.length > 0 ? t('addAssistant.success.removed', { count: removed.length }) : null,
      ].filter(Boolean);
      toast.success(t('addAssistant.success.updated', { message: parts.join(', ') }));
      close();
    } catch (error) {
      toast.error(
        t('addAssistant.errors.updateFailed'),
        (error instanceof Error && error.message) || t('addAssistant.errors.generic'),
      );
    } finally {
      setSaving(false);
    }
  };

  let list;
  if (roster.isPending && academyId !== null)
    list = (
      <Center py="lg">
        <Loader size="sm" />
      </Center>
    );
  else if (roster.isError) list = <Text c="red">{roster.error.message}</Text>;
  else
    list = (
      <Stack gap="xs">
        {shown.map((user) => (
          <MemberPickLine
            key={user.id}
            user={user}
            academyId={academyId}
            onPress={() => toggle(user.id)}
            testId={`assistant-option-${user.id}`}
            leading={
              <Checkbox checked={chosen.has(user.id)} readOnly tabIndex={-1} aria-label={fullName(user)} />
            }
          />
        ))}
      </Stack>
    );

  return (
    <ModalFrame onClose={close} label={t('addAssistant.title')}>
      <Stack gap="md">
        <Title order={3}>{t('addAssistant.title')}</Title>
        <TextInput
          value={text}
          onChange={(event) => setText(event.currentTarget.value)}
          placeholder={t('addAssistant.search')}
          aria-label={t('addAssistant.search')}
          leftSection={<Icon name="search" size={20} />}
        />
        <Text size="sm" c="dimmed">
          {t('addAssistant.count.available', { count: shown.length })}
          {chosen.size > 0 ? ` ${t('addAssistant.count.selected', { count: chosen.size })}` : ''}
        </Text>
        {list}
        <Group justify="flex-end">
          <Button variant="default" onClick={close}>
            {t('common:buttons.cancel')}
          </Button>
          <Button onClick={() => void save()} loading={saving} data-testid="assistant-save">
            {changes > 0 ? t('addAssistant.buttons.save', { changes }) : t('addAssistant.buttons.noChanges')}
          </Button>
        </Group>
      </Stack>
    </ModalFrame>
  );
}

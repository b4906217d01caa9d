import { Button, Group, Stack, Text, Title } from '@mantine/core';
import { createFileRoute } from '@tanstack/react-router';
import { useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { idList } from '@/components/classes/memberPicking';
import { useModalSearch } from '@/components/classes/useModalSearch';
import { MemberChoiceList, useMemberChoice } from '@/components/course/MemberChoiceList';
import { enrolEach } from '@/components/course/memberChoice';
import { classKeys } from '@/hooks/classes/keys';
import { useAssignUserToClass } from '@/hooks/classes/useClassMutations';
import { toast } from '@/lib/toast';
import { useActiveAcademyId } from '@/stores/profileStore';

interface EnrollSelectSearch {
  classId?: number;
  academyId?: number;
  enrolledIds?: string;
}

const positive = (value: unknown) => {
  const id = Number(value);
  return value != null && Number.isInteger(id) && id > 0 ? id : undefined;
};

const readEnrollSelectSearch = (search: Record<string, unknown>): EnrollSelectSearch => ({
  classId: positive(search.classId),
  academyId: positive(search.academyId),
  enrolledIds:
    typeof search.enrolledIds === 'string' || typeof search.enrolledIds === 'number'
      ? String(search.enrolledIds)
      : undefined,
});

export const Route = createFileRoute('/class-enroll-select')({
  staticData: { modal: true },
  validateSearch: readEnrollSelectSearch,
  component: ClassEnrollSelectScreen,
});

/** Enrols chosen members of the academy into one class, one after the other. */
function ClassEnrollSelectScreen() {
  const { t } = useTranslation(['classes', 'common']);
  const search = useModalSearch(readEnrollSelectSearch);
  const close = useCloseModal('/');
  const activeAcademyId = useActiveAcademyId();
  const academyId = search.academyId ?? activeAcademyId;
  const [enrolled] = useState(() => new Set(idList(search.enrolledIds)));
  const [chosen, setChosen] = useState<Set<number>>(() => new Set());
  const [saving, setSaving] = useState(false);
  const choice = useMemberChoice(academyId);
  const assign = useAssignUserToClass();
  const queryClient = useQueryClient();

  const toggle = (id: number) =>
    setChosen((current) => {
      const next = new Set(current);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    });

  const enrol = async () => {
    const classId = search.classId;
    if (classId === undefined || academyId === null || chosen.size === 0) return;
    setSaving(true);
    const { succeeded, failed } = await enrolEach([...chosen], (userId) =>
      assign.mutateAsync({ academyId, userId, classId }),
    );
    setSaving(false);
    await queryClient.invalidateQueries({ queryKey: classKeys.all() });
    if (succeeded > 0)
      toast.success(
        t('enrollSelect.toast.success', { count: succeeded }) +
          (failed > 0 ? t('enrollSelect.toast.errors', { count: failed }) : ''),
      );
    else toast.error(t('enrollSelect.errors.enrollFailed'));
    close();
  };

  const counter = [
    t('enrollSelect.count.members', { count: choice.members.length }),
    t('enrollSelect.count.enrolled', { count: enrolled.size }),
    chosen.size > 0 ? t('enrollSelect.count.selected', { count: chosen.size }) : null,
  ]
    .filter(Boolean)
    .join(' · ');

  return (
    <ModalFrame onClose={close} label={t('enrollSelect.title')}>
      <Stack gap="md" data-testid="class-enroll-select">
        <Title order={3}>{t('enrollSelect.title')}</Title>
        {search.classId === undefined ? (
          <Text c="red">{t('courseModal.errors.invalidParams')}</Text>
        ) : (
          <>
            <Text size="sm" c="dimmed" data-testid="enroll-counter">
              {counter}
            </Text>
            <MemberChoiceList
              choice={choice}
              academyId={academyId}
              chosen={chosen}
              onToggle={toggle}
              locked={enrolled}
              lockedLabel={t('enrollSelect.badges.enrolled')}
              isBlocked={() => false}
              blockedLabel=""
              first={new Set()}
            />
            <Group justify="flex-end" style={{ position: 'sticky', bottom: 0 }}>
              <Button variant="default" onClick={close}>
                {t('common:buttons.cancel')}
              </Button>
              <Button
                onClick={() => void enrol()}
                loading={saving}
                disabled={chosen.size === 0}
                data-testid="enroll-submit"
              >
                {chosen.size > 0
                  ? t('enrollSelect.actions.enroll', { count: chosen.size })
                  : t('enrollSelect.actions.select')}
              </Button>
            </Group>
          </>
        )}
      </Stack>
    </ModalFrame>
  );
}

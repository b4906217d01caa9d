import { Badge, Button, Group, Stack, Text, Title } from '@mantine/core';
import { createFileRoute } from '@tanstack/react-router';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { idList } from '@/components/classes/memberPicking';
import { useModalSearch } from '@/components/classes/useModalSearch';
import { MemberChoiceList, useMemberChoice } from '@/components/course/MemberChoiceList';
import { canPickMore, listChanges } from '@/components/course/memberChoice';
import { positiveId, queryText } from '@/components/course/searchIds';
import { useAddAutoEnrollStudent, useRemoveAutoEnrollStudent } from '@/hooks/classes/useClassMutations';
import { toast } from '@/lib/toast';
import { useActiveAcademyId } from '@/stores/profileStore';

interface AutoEnrollSelectSearch {
  ruleId?: number;
  academyId?: number;
  enrolledIds?: string;
  maxCapacity?: number;
}

const readAutoEnrollSelectSearch = (search: Record<string, unknown>): AutoEnrollSelectSearch => ({
  ruleId: positiveId(search.ruleId),
  academyId: positiveId(search.academyId),
  enrolledIds: queryText(search.enrolledIds),
  maxCapacity: positiveId(search.maxCapacity),
});

export const Route = createFileRoute('/auto-enroll-select')({
  staticData: { modal: true },
  validateSearch: readAutoEnrollSelectSearch,
  component: AutoEnrollSelectScreen,
});

/** Chooses a rule's auto-enrolment list; never more members than its classes hold. */
function AutoEnrollSelectScreen() {
  const { t } = useTranslation(['classes', 'common']);
  const search = useModalSearch(readAutoEnrollSelectSearch);
  const close = useCloseModal('/owner/classes');
  const activeAcademyId = useActiveAcademyId();
  const academyId = search.academyId ?? activeAcademyId;
  const [initial] = useState(() => new Set(idList(search.enrolledIds)));
  const [chosen, setChosen] = useState(() => new Set(initial));
  const [saving, setSaving] = useState(false);
  const choice = useMemberChoice(academyId);
  const add = useAddAutoEnrollStudent(academyId);
  const remove = useRemoveAutoEnrollStudent(academyId);
  const { added, removed } = listChanges(initial, chosen);
  const full = !canPickMore(chosen.size, search.maxCapacity);

  const toggle = (id: number) =>
    setChosen((current) => {
      const next = new Set(current);
      if (next.has(id)) next.delete(id);
      else if (canPickMore(next.size, search.maxCapacity)) next.add(id);
      return next;
    });

  const save = async () => {
    const ruleId = search.ruleId;
    if (ruleId === undefined) return;
    if (added.length + removed.length === 0) {
      toast.info(t('autoEnrollSelect.noChanges'));
      return close();
    }
    setSaving(true);
    try {
      // Removals first: a full list makes room before the newcomers arrive.
      for (const userId of removed) await remove.mutateAsync({ ruleId, userId });
      for (const userId of added) await add.mutateAsync({ ruleId, userId });
    } catch (error) {
      setSaving(false);
      toast.error(t('autoEnrollSelect.toast.saveFailed'), error instanceof Error ? error.message : undefined);
      return;
    }
    setSaving(false);
    toast.success(
      [
        added.length > 0 ? t('autoEnrollSelect.toast.added', { count: added.length }) : null,
        removed.length > 0 ? t('autoEnrollSelect.toast.removed', { count: removed.length }) : null,
      ]
        .filter(Boolean)
        .join(', '),
    );
    close();
  };

  return (
    <ModalFrame onClose={close} label={t('autoEnrollSelect.title')}>
      <Stack gap="md" data-testid="auto-enroll-select">
        <Title order={3}>{t('autoEnrollSelect.title')}</Title>
        <Group gap="xs">
          <Text size="sm" c="dimmed" data-testid="auto-enroll-select-count">
            {search.maxCapacity
              ? t('autoEnroll.enrolledCountWithMax', { count: chosen.size, max: search.maxCapacity })
              : t('autoEnroll.enrolledCount', { count: chosen.size })}
          </Text>
          {added.length > 0 && (
            <Badge color="green">{t('autoEnrollSelect.delta.added', { count: added.length })}</Badge>
          )}
          {removed.length > 0 && (
            <Badge color="red">{t('autoEnrollSelect.delta.removed', { count: removed.length })}</Badge>
          )}
          {full && <Badge color="gray">{t('autoEnrollSelect.capacityReached')}</Badge>}
        </Group>
        <MemberChoiceList
          choice={choice}
          academyId={academyId}
          chosen={chosen}
          onToggle={toggle}
          locked={new Set()}
          lockedLabel=""
          isBlocked={() => full}
          blockedLabel={t('autoEnrollSelect.capacityReached')}
          first={initial}
        />
        <Group justify="flex-end" style={{ position: 'sticky', bottom: 0 }}>
          <Button variant="default" onClick={close}>
            {t('common:buttons.cancel')}
          </Button>
          <Button onClick={() => void save()} loading={saving} data-testid="auto-enroll-save">
            {t('common:buttons.save')}
          </Button>
        </Group>
      </Stack>
    </ModalFrame>
  );
}

import { Center, Loader, Stack, Text, Title } from '@mantine/core';
import { createFileRoute, useRouter } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { useModalSearch } from '@/components/classes/useModalSearch';
import { RuleForm } from '@/components/classes/RuleForm';
import { useRuleFormDraftStore } from '@/components/classes/ruleFormDraft';
import { useRecurrenceRules } from '@/hooks/classes/useClassQueries';
import { useActiveAcademyId } from '@/stores/profileStore';

interface ClassFormSearch {
  ruleId?: number;
  isEdit?: 'true';
  redirectTo?: string;
}

const readClassFormSearch = (search: Record<string, unknown>): ClassFormSearch => {
  const id = Number(search.ruleId);
  const out: ClassFormSearch = {};
  if (search.ruleId != null && Number.isInteger(id) && id > 0) out.ruleId = id;
  if (search.isEdit === 'true' || search.isEdit === true) out.isEdit = 'true';
  if (typeof search.redirectTo === 'string' && search.redirectTo.startsWith('/'))
    out.redirectTo = search.redirectTo;
  return out;
};

export const Route = createFileRoute('/class-form')({
  staticData: { modal: true },
  validateSearch: readClassFormSearch,
  component: ClassFormScreen,
});

/** Creates a recurrence rule of the current academy, or edits one (`ruleId` with `isEdit`). */
function ClassFormScreen() {
  const { t } = useTranslation('classes');
  const { ruleId, isEdit, redirectTo } = useModalSearch(readClassFormSearch);
  const editing = isEdit === 'true' && ruleId !== undefined;
  const closeModal = useCloseModal('/owner/classes');
  const router = useRouter();
  const academyId = useActiveAcademyId();
  const rules = useRecurrenceRules(editing ? academyId : null);
  const rule = editing ? rules.data?.find((entry) => entry.id === ruleId) : undefined;
  const title = t(editing ? 'recurrenceRuleForm.title.edit' : 'recurrenceRuleForm.title.new');

  const close = () => {
    useRuleFormDraftStore.getState().clear();
    closeModal();
  };
  const done = (created: boolean) => {
    useRuleFormDraftStore.getState().clear();
    // The route group of a target such as "/(app)/owner/classes" is not part of its address.
    if (created && redirectTo)
      void router.navigate({ to: redirectTo.replace(/\/\([^/]+\)/g, ''), replace: true });
    else closeModal();
  };

  let content;
  if (editing && rules.isPending)
    content = (
      <Center py="xl">
        <Loader />
      </Center>
    );
  else if (editing && !rule)
    content = <Text c="red">{rules.error?.message ?? t('recurrenceRuleForm.notFound')}</Text>;
  else
    content = (
      <RuleForm key={rule?.id ?? 'new'} academyId={academyId} rule={rule} onDone={done} onCancel={close} />
    );

  return (
    <ModalFrame onClose={close} label={title}>
      <Stack gap="md">
        <Title order={3}>{title}</Title>
        {!editing && <Text c="dimmed">{t('form.header.title')}</Text>}
        {content}
      </Stack>
    </ModalFrame>
  );
}

import {
  Button,
  Center,
  Group,
  Loader,
  Paper,
  Stack,
  TagsInput,
  Text,
  Textarea,
  TextInput,
  UnstyledButton,
} from '@mantine/core';
import { format } from 'date-fns';
import { useRouter } from '@tanstack/react-router';
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { currentDate, moveFields, moveHints, referenceDate } from '@/components/classes/classMove';
import { Icon } from '@/components/Icon';
import { useAcademyAddresses } from '@/hooks/addresses/useAcademyAddresses';
import { useUpdateClass } from '@/hooks/classes/useClassMutations';
import { useClassById, useRecurrenceRules } from '@/hooks/classes/useClassQueries';
import { showAlert } from '@/lib/alerts';
import type { Class, ClassBody, RecurrenceRule } from '@/services/classTypes';
import { useAddressPickerStore, useProfessorPickerStore, type PickedMember } from '@/stores/pickerStores';
import { useActiveAcademyId } from '@/stores/profileStore';
import { getLanguageDateLocale } from '@/utils/dateLocale';
import { ruleProfessorName } from '@/utils/recurrence/ruleOrder';

const TITLE_MIN = 3;
const DESCRIPTION_MIN = 10;

const localText = (iso: string | null) => (iso ? format(new Date(iso), "yyyy-MM-dd'T'HH:mm") : '');
const isoOf = (local: string) => {
  const date = new Date(local);
  return Number.isNaN(date.getTime()) ? null : date.toISOString();
};
const memberName = (member: PickedMember) => `${member.firstName ?? ''} ${member.lastName ?? ''}`.trim();

/** Loads the class (and its rule, for the slot's wall-clock time) and shows its edit form. */
export function ClassEdit({ classId, onDone }: { classId: number; onDone(): void }) {
  const { t } = useTranslation('classes');
  const academyId = useActiveAcademyId();
  const cls = useClassById(classId, academyId);
  const rules = useRecurrenceRules(academyId);
  if (cls.isPending || (cls.data?.recurrence_rule_id != null && rules.isPending))
    return (
      <Center py="xl">
        <Loader />
      </Center>
    );
  if (cls.isError || !cls.data) return <Text c="red">{t('editClass.notFound')}</Text>;
  const rule = rules.data?.find((entry) => entry.id === cls.data.recurrence_rule_id) ?? null;
  return <ClassEditForm key={cls.data.id} academyId={academyId} cls={cls.data} rule={rule} onDone={onDone} />;
}

function ClassEditForm({
  academyId,
  cls,
  rule,
  onDone,
}: {
  academyId: number | null;
  cls: Class;
  rule: RecurrenceRule | null;
  onDone(): void;
}) {
  const { t, i18n } = useTranslation(['classes', 'validation', 'common']);
  const router = useRouter();
  const locale = getLanguageDateLocale(i18n.language);
  const update = useUpdateClass(academyId);
  const addresses = useAcademyAddresses(academyId);
  const reference = referenceDate(cls, rule);
  const [date, setDate] = useState(localText(currentDate(cls, rule)));
  const [title, setTitle] = useState(cls.title ?? '');
  const [description, setDescription] = useState(cls.description ?? '');
  const [things, setThings] = useState<string[]>(cls.required_materials ?? []);
  const [professor, setProfessor] = useState<{ id: number | null; name: string }>({
    id: cls.professor_id ?? null,
    name: cls.professor ? ruleProfessorName({ professor: cls.professor } as RecurrenceRule) : '',
  });
  const [addressId, setAddressId] = useState<number | null>(cls.address_id ?? null);
  const [errors, setErrors] = useState<{ title?: string; description?: string }>({});
  const editedIso = isoOf(date) ?? '';
  const hints = moveHints(cls, editedIso, rule);
  const address = addresses.data?.find((entry) => entry.id === addressId);

  const pickProfessor = () => {
    useProfessorPickerStore
      .getState()
      .register((member) =>
        setProfessor({ id: member?.userId ?? null, name: member ? memberName(member) : '' }),
      );
    void router.navigate({
      to: '/professor-selector',
      search: { currentProfessorId: professor.id ?? undefined, allowClear: 'true' },
    } as never);
  };
  const pickAddress = () => {
    useAddressPickerStore.getState().register(setAddressId);
    void router.navigate({
      to: '/address-selector',
      search: addressId !== null ? { currentAddressId: addressId } : {},
    } as never);
  };

  const submit = (event: FormEvent) => {
    event.preventDefault();
    const found: typeof errors = {};
    if (title.trim() && title.trim().length < TITLE_MIN)
      found.title = t('validation:title.minLength', { min: TITLE_MIN });
    if (description.trim() && description.trim().length < DESCRIPTION_MIN)
      found.description = t('validation:description.minLength', { min: DESCRIPTION_MIN });
    setErrors(found);
    if (Object.keys(found).length > 0) return;
    const body: ClassBody = {
      // An emptied field keeps what the class had.
      title: title.trim() || cls.title || '',
      description: description.trim() || cls.description || '',
      professor_id: professor.id,
      address_id: addressId,
      required_materials: things,
      ...(hints.canEditDate && editedIso ? moveFields(cls, editedIso, rule) : {}),
    };
    update.mutate(
      { classId: cls.id, body, ruleId: cls.recurrence_rule_id },
      {
        onSuccess: () => {
          showAlert({ title: t('common:success.title'), message: t('editClass.success') });
          onDone();
        },
        onError: (error) =>
          showAlert({ title: t('common:errors.title'), message: error.message || t('editClass.error') }),
      },
    );
  };

  return (
    <form onSubmit={submit} noValidate>
      <Stack gap="md">
        <TextInput
          type="datetime-local"
          label={t('editClass.date')}
          value={date}
          onChange={(event) => setDate(event.currentTarget.value)}
          disabled={!hints.canEditDate}
          description={hints.canEditDate ? undefined : t('editClass.canceledDate')}
          data-testid="class-date"
        />
        {hints.showReference && reference && (
          <Group gap="xs" data-testid="class-reference">
            <Text size="sm" c="dimmed">
              {t('editClass.originalDate')}:
            </Text>
            <Text size="sm" td="line-through">
              {format(new Date(reference), 'EEEE d MMMM yyyy HH:mm', { locale })}
            </Text>
            {hints.canEditDate && (
              <Button
                size="xs"
                variant="subtle"
                onClick={() => setDate(localText(reference))}
                data-testid="class-reset-date"
              >
                {t('editClass.resetToOriginalDate')}
              </Button>
            )}
          </Group>
        )}
        {hints.notifiesStudents && (
          <Text size="sm" c="orange" data-testid="class-move-info">
            {t('editClass.dateMovedInfo')}
          </Text>
        )}
        <TextInput
          label={t('form.labels.title')}
          value={title}
          onChange={(event) => setTitle(event.currentTarget.value)}
          error={errors.title}
          data-testid="class-title"
        />
        <Textarea
          label={t('form.labels.description')}
          value={description}
          onChange={(event) => setDescription(event.currentTarget.value)}
          error={errors.description}
          autosize
          minRows={2}
        />
        <TagsInput label={t('form.labels.requiredMaterials')} value={things} onChange={setThings} />
        {[
          {
            label: t('form.labels.professor'),
            text: professor.name,
            open: pickProfessor,
            testId: 'class-professor',
          },
          {
            label: t('form.labels.address'),
            text: address?.name ?? '',
            open: pickAddress,
            testId: 'class-address',
          },
        ].map((row) => (
          <Stack gap={4} key={row.testId}>
            <Text size="sm" fw={500}>
              {row.label}
            </Text>
            <UnstyledButton onClick={row.open} data-testid={row.testId}>
              <Paper withBorder p="sm" radius="md">
                <Group justify="space-between" wrap="nowrap">
                  <Text size="sm" c={row.text ? undefined : 'dimmed'}>
                    {row.text || t('form.placeholders.choose')}
                  </Text>
                  <Icon name="chevron_right" size={20} />
                </Group>
              </Paper>
            </UnstyledButton>
          </Stack>
        ))}
        <Group justify="flex-end">
          <Button variant="default" onClick={onDone}>
            {t('common:buttons.cancel')}
          </Button>
          <Button type="submit" loading={update.isPending} data-testid="class-save">
            {t('common:buttons.save')}
          </Button>
        </Group>
      </Stack>
    </form>
  );
}

import {
  Avatar,
  Button,
  Group,
  Paper,
  SegmentedControl,
  Select,
  Stack,
  Switch,
  TagsInput,
  Text,
  Textarea,
  TextInput,
  UnstyledButton,
} from '@mantine/core';
import { useRouter } from '@tanstack/react-router';
import { useEffect, useMemo, useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { Icon } from '@/components/Icon';
import {
  END_MODES,
  FREQUENCIES,
  readWholeNumber,
  ruleFormBody,
  ruleFormDraft,
  ruleFormValues,
  toggleDay,
  validateRuleForm,
  type RuleFormErrors,
  type RuleFormValues,
} from '@/components/classes/ruleForm';
import { useRuleFormDraftStore } from '@/components/classes/ruleFormDraft';
import { RulePreviewCalendar } from '@/components/classes/RulePreviewCalendar';
import { useAcademyAddresses } from '@/hooks/addresses/useAcademyAddresses';
import { useCreateRecurrenceRule, useUpdateRecurrenceRule } from '@/hooks/classes/useClassMutations';
import { useResponsiveLayout } from '@/hooks/navigation/useResponsiveLayout';
import { showAlert } from '@/lib/alerts';
import { DIFFICULTIES, type RecurrenceRule } from '@/services/classTypes';
import {
  useAddressPickerStore,
  useAssistantPickerStore,
  useProfessorPickerStore,
} from '@/stores/pickerStores';
import { useActiveAcademy } from '@/stores/profileStore';
import { WEEKDAYS } from '@/utils/recurrence/expand';
import { formatRecurrencePattern } from '@/utils/recurrence/texts';
import type { Frequency } from '@/utils/recurrence/types';

const memberName = (member: { firstName?: string | null; lastName?: string | null }) =>
  `${member.firstName ?? ''} ${member.lastName ?? ''}`.trim();

/** The interval's unit in the hint: "week"/"weeks"…, always "months" for a monthly rule. */
function intervalUnitKey(frequency: Frequency, interval: number): string {
  if (frequency === 'monthly') return 'months';
  const unit = { daily: 'day', weekly: 'week', yearly: 'year' }[frequency];
  return interval > 1 ? `${unit}s` : unit;
}

export function RuleForm({
  academyId,
  rule,
  onDone,
  onCancel,
}: {
  academyId: number | null;
  rule?: RecurrenceRule;
  onDone(created: boolean): void;
  onCancel(): void;
}) {
  const { t } = useTranslation(['classes', 'common']);
  const router = useRouter();
  const { isMobile } = useResponsiveLayout();
  const draftKey = rule ? String(rule.id) : 'new';
  const stored = useRuleFormDraftStore((state) => (state.key === draftKey ? state.values : null));
  const patch = useRuleFormDraftStore((state) => state.patch);
  const [errors, setErrors] = useState<RuleFormErrors>({});
  const academy = useActiveAcademy();
  const sports = useMemo(() => academy?.sports ?? [], [academy?.sports]);
  const addresses = useAcademyAddresses(academyId);
  const create = useCreateRecurrenceRule(academyId);
  const update = useUpdateRecurrenceRule(academyId);

  useEffect(() => {
    if (!useRuleFormDraftStore.getState().values || useRuleFormDraftStore.getState().key !== draftKey)
      useRuleFormDraftStore.getState().start(draftKey, ruleFormValues(rule));
  }, [draftKey, rule]);

  // A new rule takes the academy's only sport, and its only (else primary) place.
  useEffect(() => {
    if (!stored || rule) return;
    if (stored.sportId === null && sports.length === 1) patch({ sportId: sports[0].id });
  }, [stored, rule, sports, patch]);
  useEffect(() => {
    if (!stored || stored.addressId !== null || rule?.address_id != null) return;
    const list = addresses.data ?? [];
    const preset = list.length === 1 ? list[0] : list.find((address) => address.is_primary);
    if (preset) patch({ addressId: preset.id });
    // Only once the places arrive: choosing "no place" afterwards stays chosen.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [addresses.data]);

  const draft = useMemo(() => (stored ? ruleFormDraft(stored) : null), [stored]);
  if (!stored) return null;
  const values = stored;

  const change = (fields: Partial<RuleFormValues>, field?: keyof RuleFormErrors) => {
    patch(fields);
    if (field && errors[field]) setErrors((current) => ({ ...current, [field]: undefined }));
  };
  const digits = (text: string) => text.replace(/\D/g, '');
  const error = (field: keyof RuleFormErrors) =>
    errors[field] ? t(`form.errors.${errors[field]}`) : undefined;
  const interval = readWholeNumber(values.interval) || 1;
  const pattern = draft ? formatRecurrencePattern(draft, t) : '';
  const address = addresses.data?.find((entry) => entry.id === values.addressId);

  const chooseSport = (value: string | null) => {
    const sportId = value ? Number(value) : null;
    if (sportId === null && rule?.sport_id != null && values.sportId !== null) {
      showAlert({
        title: t('form.removeSport.title'),
        message: t('form.removeSport.message'),
        buttons: [
          { text: t('common:buttons.cancel'), style: 'cancel' },
          {
            text: t('common:buttons.confirm'),
            style: 'destructive',
            onPress: () => patch({ sportId: null }),
          },
        ],
      });
      return;
    }
    patch({ sportId });
  };

  const openProfessorPicker = () => {
    useProfessorPickerStore.getState().register((member) =>
      useRuleFormDraftStore.getState().patch({
        professorId: member?.userId ?? null,
        professorName: member ? memberName(member) : '',
      }),
    );
    void router.navigate({
      to: '/professor-selector',
      search: { currentProfessorId: values.professorId ?? undefined, allowClear: 'true' },
    } as never);
  };
  const openAssistantPicker = () => {
    useAssistantPickerStore
      .getState()
      .register((assistants) => useRuleFormDraftStore.getState().patch({ assistants }));
    void router.navigate({
      to: '/add-assistant',
      search: {
        academyId: academyId ?? undefined,
        existingAssistantIds: values.assistants.map((assistant) => assistant.userId).join(','),
        professorId: values.professorId ?? undefined,
      },
    } as never);
  };
  const openAddressPicker = () => {
    useAddressPickerStore
      .getState()
      .register((addressId) => useRuleFormDraftStore.getState().patch({ addressId }));
    void router.navigate({
      to: '/address-selector',
      search: values.addressId !== null ? { currentAddressId: values.addressId } : {},
    } as never);
  };

  const submit = (event: FormEvent) => {
    event.preventDefault();
    const found = validateRuleForm(values);
    setErrors(found);
    if (Object.keys(found).length > 0) return;
    const body = ruleFormBody(values);
    const fail = (failure: unknown, fallback: string) =>
      showAlert({
        title: t('common:errors.title'),
        message: (failure instanceof Error && failure.message) || t(fallback),
      });
    if (rule) {
      update.mutate(
        { ruleId: rule.id, body },
        {
          onSuccess: () => onDone(false),
          onError: (failure) => fail(failure, 'recurrenceRuleForm.errors.updateFailed'),
        },
      );
    } else {
      create.mutate(body, {
        onSuccess: () => onDone(true),
        onError: (failure) => fail(failure, 'recurrenceRuleForm.errors.createFailed'),
      });
    }
  };

  const pickerRow = (testId: string, label: string, text: string, onClick: () => void) => (
    <Stack gap={4}>
      <Text size="sm" fw={500}>
        {label}
      </Text>
      <UnstyledButton onClick={onClick} data-testid={testId}>
        <Paper withBorder p="sm" radius="md">
          <Group justify="space-between" wrap="nowrap">
            <Text size="sm" c={text ? undefined : 'dimmed'} truncate>
              {text || t('form.placeholders.choose')}
            </Text>
            <Icon name="chevron_right" size={20} />
          </Group>
        </Paper>
      </UnstyledButton>
    </Stack>
  );

  return (
    <form onSubmit={submit} noValidate>
      <Stack gap="md">
        <Group grow align="flex-start" wrap={isMobile ? 'wrap' : 'nowrap'}>
          <Select
            label={t('form.labels.sport')}
            data={sports.map((sport) => ({ value: String(sport.id), label: sport.name }))}
            value={values.sportId !== null ? String(values.sportId) : null}
            onChange={chooseSport}
            clearable
          />
          <Select
            label={t('form.labels.difficulty')}
            data={DIFFICULTIES.map((difficulty) => ({
              value: difficulty,
              label: t(`common:difficulty.${difficulty}`),
            }))}
            value={values.difficulty}
            onChange={(value) => change({ difficulty: value as RuleFormValues['difficulty'] })}
            clearable
          />
        </Group>
        <TextInput
          label={t('form.labels.title')}
          value={values.title}
          onChange={(event) => change({ title: event.currentTarget.value }, 'title')}
          error={error('title')}
          required
          data-testid="rule-title"
        />
        <Textarea
          label={t('form.labels.description')}
          value={values.description}
          onChange={(event) => change({ description: event.currentTarget.value })}
          autosize
          minRows={2}
        />
        <TagsInput
          label={t('form.labels.requiredMaterials')}
          placeholder={t('form.placeholders.requiredMaterials')}
          value={values.requiredMaterials}
          onChange={(requiredMaterials) => change({ requiredMaterials })}
        />
        {pickerRow('rule-professor', t('form.labels.professor'), values.professorName, openProfessorPicker)}
        {pickerRow(
          'rule-assistants',
          t('form.labels.assistants'),
          values.assistants.map(memberName).join(', '),
          openAssistantPicker,
        )}
        {values.assistants.length > 0 && (
          <Avatar.Group>
            {values.assistants.map((assistant) => (
              <Avatar
                key={assistant.userId}
                src={assistant.profilePictureUrl}
                size="sm"
                name={memberName(assistant)}
              />
            ))}
          </Avatar.Group>
        )}
        {pickerRow('rule-address', t('form.labels.address'), address?.name ?? '', openAddressPicker)}
        <Switch
          label={t('form.labels.needSubscription')}
          description={t('form.helperText.needSubscription')}
          checked={values.needSubscription}
          onChange={(event) => change({ needSubscription: event.currentTarget.checked })}
        />

        <Title5>{t('form.sections.recurrence')}</Title5>
        <Stack gap={4}>
          <Text size="sm" fw={500}>
            {t('form.labels.frequency')}
          </Text>
          {isMobile ? (
            <Select
              aria-label={t('form.labels.frequency')}
              data={FREQUENCIES.map((frequency) => ({
                value: frequency,
                label: t(`form.frequency.${frequency}`),
              }))}
              value={values.frequency}
              onChange={(frequency) => frequency && change({ frequency: frequency as Frequency }, 'byDay')}
              allowDeselect={false}
              data-testid="rule-frequency"
            />
          ) : (
            <SegmentedControl
              data={FREQUENCIES.map((frequency) => ({
                value: frequency,
                label: t(`form.frequency.${frequency}`),
              }))}
              value={values.frequency}
              onChange={(frequency) => change({ frequency: frequency as Frequency }, 'byDay')}
              fullWidth
              data-testid="rule-frequency"
            />
          )}
          <Text size="xs" c="dimmed">
            {t('form.helperText.frequencyInfo')}
          </Text>
        </Stack>
        <Group grow align="flex-start" wrap={isMobile ? 'wrap' : 'nowrap'}>
          <TextInput
            label={t('form.labels.interval')}
            inputMode="numeric"
            value={values.interval}
            onChange={(event) => change({ interval: digits(event.currentTarget.value) })}
            onBlur={() => readWholeNumber(values.interval) || change({ interval: '1' })}
            inputWrapperOrder={['label', 'input', 'description', 'error']}
            description={t('form.helperText.interval', {
              interval,
              unit: t(`form.units.${intervalUnitKey(values.frequency, interval)}`),
            })}
          />
          <TextInput
            label={t('form.labels.duration')}
            inputMode="numeric"
            value={values.duration}
            onChange={(event) => change({ duration: digits(event.currentTarget.value) })}
            onBlur={() => readWholeNumber(values.duration) || change({ duration: '90' })}
            data-testid="rule-duration"
          />
        </Group>
        <TextInput
          type="datetime-local"
          label={t('form.labels.startDate')}
          value={values.startDate}
          onChange={(event) => change({ startDate: event.currentTarget.value }, 'startDate')}
          error={error('startDate')}
          data-testid="rule-start"
        />
        {values.frequency === 'weekly' && (
          <Stack gap={4}>
            <Text size="sm" fw={500}>
              {t('form.labels.days')}
            </Text>
            <Group gap={6}>
              {WEEKDAYS.map((day) => {
                const chosen = values.byDay.includes(day);
                const name = t(`common:recurrence.days.${day}`);
                return (
                  <Button
                    key={day}
                    size="xs"
                    variant={chosen ? 'filled' : 'default'}
                    aria-pressed={chosen}
                    aria-label={name}
                    data-testid={`rule-day-${day}`}
                    onClick={() => change({ byDay: toggleDay(values.byDay, day) }, 'byDay')}
                  >
                    {name.slice(0, 3)}
                  </Button>
                );
              })}
            </Group>
            {errors.byDay && (
              <Text size="xs" c="red">
                {error('byDay')}
              </Text>
            )}
          </Stack>
        )}
        {pattern && (
          <Text fw={500} data-testid="rule-pattern">
            {pattern}
          </Text>
        )}
        <Paper withBorder p="sm" radius="md">
          <Text size="sm" fw={500} mb="xs">
            {t('form.labels.preview')}
          </Text>
          <RulePreviewCalendar draft={draft} compact={isMobile} />
        </Paper>
        <TextInput
          label={t('form.labels.maxCapacity')}
          inputMode="numeric"
          value={values.maxCapacity}
          onChange={(event) => change({ maxCapacity: digits(event.currentTarget.value) })}
        />

        <Title5>{t('form.sections.end')}</Title5>
        <SegmentedControl
          data={END_MODES.map((mode) => ({ value: mode, label: t(`form.endMode.${mode}`) }))}
          value={values.endMode}
          onChange={(endMode) => change({ endMode: endMode as RuleFormValues['endMode'] })}
          fullWidth
          data-testid="rule-end-mode"
        />
        {values.endMode === 'until' && (
          <TextInput
            type="date"
            label={t('form.labels.until')}
            value={values.until}
            onChange={(event) => change({ until: event.currentTarget.value }, 'until')}
            error={error('until')}
            data-testid="rule-until"
          />
        )}
        {values.endMode === 'count' && (
          <TextInput
            label={t('form.labels.count')}
            inputMode="numeric"
            value={values.count}
            onChange={(event) => change({ count: digits(event.currentTarget.value) }, 'count')}
            error={error('count')}
            data-testid="rule-count"
          />
        )}
        <Group justify="flex-end">
          <Button variant="default" onClick={onCancel}>
            {t('common:buttons.cancel')}
          </Button>
          <Button type="submit" loading={create.isPending || update.isPending} data-testid="rule-submit">
            {t(rule ? 'form.buttons.update' : 'form.buttons.create')}
          </Button>
        </Group>
      </Stack>
    </form>
  );
}

function Title5({ children }: { children: string }) {
  return (
    <Text fw={700} size="md" mt="xs">
      {children}
    </Text>
  );
}

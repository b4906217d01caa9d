import { Button, Group, SegmentedControl, Select, Stack, Textarea, TextInput, Title } from '@mantine/core';
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { FormBanner } from '@/components/auth/FormBanner';
import { BeltDot } from '@/components/graduations/BeltDot';
import { beltCategoryFor, type BeltCategory } from '@/constants/belts';
import { useGradeOptions, useGrades } from '@/hooks/grades/useGrades';
import { useGraduatableSports } from '@/hooks/grades/useSports';
import { useCreateGraduation, useUpdateGraduation } from '@/hooks/graduations/useGraduations';
import { toast } from '@/lib/toast';
import type { GraduationBody } from '@/services/graduationsApi';
import { useSignupGraduationsStore } from '@/stores/signupGraduationsStore';

export const MAX_STRIPES = 4;

export interface GraduationFormProps {
  /** `signup`: the entry joins the sign-up list; `create`: it is saved for `userId`. */
  mode: 'signup' | 'create';
  userId?: number;
  birthday?: string;
  /** An entry of `userId` to edit: saving then replaces it. */
  editing?: GraduationDraft;
  onDone(): void;
}

export interface GraduationDraft {
  graduationId: number;
  sportId: number;
  beltColor: string;
  stripes: number;
  /** yyyy-mm-dd */
  dateAwarded: string;
  awardedBy?: string;
  notes?: string;
}

interface Values {
  sportId: string | null;
  beltColor: string | null;
  stripes: number;
  dateAwarded: string;
  awardedBy: string;
  notes: string;
}

// These three messages are fixed texts of the form, the same in every language.
const REQUIRED = {
  sportId: 'Sport is required',
  beltColor: 'Belt color is required',
  dateAwarded: 'Date is required',
};

function problemsOf(values: Values): Partial<Record<keyof typeof REQUIRED, string>> {
  return {
    ...(values.sportId ? {} : { sportId: REQUIRED.sportId }),
    ...(values.beltColor ? {} : { beltColor: REQUIRED.beltColor }),
    ...(values.dateAwarded ? {} : { dateAwarded: REQUIRED.dateAwarded }),
  };
}

export function GraduationForm({ mode, userId, birthday, editing, onDone }: GraduationFormProps) {
  const { t } = useTranslation(['profile', 'common']);
  const addToSignup = useSignupGraduationsStore((state) => state.add);
  const sports = useGraduatableSports();
  const [values, setValues] = useState<Values>({
    sportId: editing ? String(editing.sportId) : null,
    beltColor: editing?.beltColor ?? null,
    stripes: editing?.stripes ?? 0,
    dateAwarded: editing?.dateAwarded ?? '',
    awardedBy: editing?.awardedBy ?? '',
    notes: editing?.notes ?? '',
  });
  const [chosenCategory, setCategory] = useState<BeltCategory | null>(null);
  const [touched, setTouched] = useState(false);
  const sport = sports.data?.find((entry) => String(entry.id) === values.sportId);
  const ladder = useGrades(sport?.slug);
  // A belt only children wear (an edited entry's, say) is offered in the children's system.
  const childOnly = ladder.data?.some(
    (grade) => grade.code === values.beltColor && grade.isChildGrade && !grade.isAdultGrade,
  );
  const category = chosenCategory ?? (childOnly ? 'child' : beltCategoryFor(birthday));
  const grades = useGradeOptions(sport?.slug, category);
  const maxStripes = values.beltColor ? grades.getMaxStripesForCode(values.beltColor) : 0;
  // A belt that the current sport and category do not offer is no longer a choice.
  const beltColor = grades.options.some((option) => option.value === values.beltColor)
    ? values.beltColor
    : null;
  const current = { ...values, beltColor };
  const problems = problemsOf(current);
  const valid = Object.keys(problems).length === 0;

  const create = useCreateGraduation(userId ?? 0);
  const update = useUpdateGraduation(userId ?? 0);
  const saving = create.isPending || update.isPending;

  const save = (sportSlug: string, body: GraduationBody) => {
    if (editing) {
      update.mutate(
        { graduationId: editing.graduationId, body },
        {
          onSuccess: () => {
            toast.success(t('graduationHistory.success.updated'));
            onDone();
          },
          onError: (error) => toast.error(t('graduationHistory.errors.updateFailed'), error.message),
        },
      );
      return;
    }
    create.mutate(
      { sportSlug, body },
      {
        onSuccess: () => {
          toast.success(t('graduationHistory.success.created'));
          onDone();
        },
        onError: (error) => toast.error(t('graduationHistory.errors.createFailed'), error.message),
      },
    );
  };

  const set = <K extends keyof Values>(key: K, value: Values[K]) =>
    setValues((previous) => ({ ...previous, [key]: value }));

  const submit = (event: FormEvent) => {
    event.preventDefault();
    setTouched(true);
    if (!valid || !sport || !beltColor) return;
    if (mode === 'signup') {
      addToSignup({
        sportId: sport.id,
        sportSlug: sport.slug,
        sportName: sport.name,
        gradeName: grades.options.find((option) => option.value === beltColor)?.label ?? beltColor,
        beltColor,
        stripes: current.stripes,
        dateAwarded: new Date(current.dateAwarded).toISOString(),
        awardedBy: current.awardedBy.trim(),
        notes: current.notes.trim(),
      });
      onDone();
      return;
    }
    save(sport.slug, {
      sportId: sport.id,
      beltColor,
      stripes: current.stripes,
      dateAwarded: new Date(current.dateAwarded).toISOString(),
      awardedBy: current.awardedBy.trim(),
      notes: current.notes.trim(),
    });
  };

  const show = (key: keyof typeof REQUIRED) => (touched ? problems[key] : undefined);

  return (
    <form onSubmit={submit} noValidate data-testid="graduation-form">
      <Stack gap="md">
        <Title order={3}>
          {t(editing ? 'graduationHistory.form.titleEdit' : 'graduationHistory.form.title')}
        </Title>
        <FormBanner message={sports.isError ? sports.error.message : null} />
        <Select
          label={t('graduationHistory.form.sport')}
          data={(sports.data ?? []).map((entry) => ({ value: String(entry.id), label: entry.name }))}
          value={values.sportId}
          onChange={(value) =>
            setValues((previous) => ({ ...previous, sportId: value, beltColor: null, stripes: 0 }))
          }
          error={show('sportId')}
          data-testid="graduation-sport"
          allowDeselect={false}
          required
        />
        <SegmentedControl
          value={category}
          onChange={(value) => setCategory(value as BeltCategory)}
          data={[
            { value: 'adult', label: t('graduationHistory.form.adult') },
            { value: 'child', label: t('graduationHistory.form.child') },
          ]}
          aria-label={t('graduationHistory.form.category')}
        />
        <Select
          label={t('graduationHistory.form.belt')}
          data={grades.options}
          value={beltColor}
          onChange={(value) => setValues((previous) => ({ ...previous, beltColor: value, stripes: 0 }))}
          renderOption={({ option }) => (
            <Group gap="xs" wrap="nowrap">
              <BeltDot code={option.value} />
              {option.label}
            </Group>
          )}
          leftSection={beltColor ? <BeltDot code={beltColor} /> : undefined}
          error={show('beltColor')}
          data-testid="graduation-belt"
          disabled={!sport}
          allowDeselect={false}
          searchable
          required
        />
        {maxStripes > 0 && (
          <Select
            label={t('graduationHistory.form.stripes')}
            data={Array.from({ length: Math.min(maxStripes, MAX_STRIPES) + 1 }, (_, n) => String(n))}
            value={String(values.stripes)}
            onChange={(value) => set('stripes', Number(value ?? 0))}
            data-testid="graduation-stripes"
            allowDeselect={false}
          />
        )}
        <TextInput
          type="date"
          label={t('graduationHistory.form.dateAwarded')}
          value={values.dateAwarded}
          max={new Date().toISOString().slice(0, 10)}
          onChange={(event) => set('dateAwarded', event.currentTarget.value)}
          error={show('dateAwarded')}
          data-testid="graduation-date"
          required
        />
        <TextInput
          label={t('graduationHistory.form.awardedBy')}
          value={values.awardedBy}
          maxLength={100}
          onChange={(event) => set('awardedBy', event.currentTarget.value)}
          data-testid="graduation-awarded-by"
        />
        <Textarea
          label={t('graduationHistory.form.notes')}
          value={values.notes}
          maxLength={500}
          autosize
          minRows={2}
          onChange={(event) => set('notes', event.currentTarget.value)}
          data-testid="graduation-notes"
        />
        <Group justify="flex-end">
          <Button variant="default" onClick={onDone}>
            {t('common:buttons.cancel')}
          </Button>
          <Button type="submit" disabled={!valid} loading={saving} data-testid="graduation-save">
            {t('graduationHistory.form.save')}
          </Button>
        </Group>
      </Stack>
    </form>
  );
}

import { ActionIcon, Button, Group, Select, TextInput } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import { Icon } from '@/components/Icon';
import { CRITERION_TYPES, type Criterion, type CriterionType } from '@/services/graduationPathsApi';

/** A criterion as typed: the number stays text until sent so that the field can be emptied. */
export interface CriterionDraft {
  type: CriterionType;
  value: string;
}

const digits = (text: string) => text.replace(/\D/g, '');

export function draftOf(criterion: Criterion): CriterionDraft {
  const value = criterion.type === 'time_since_last_belt' ? (criterion.minMonths ?? 1) : criterion.threshold;
  return { type: criterion.type, value: String(value) };
}

/** "time_since_last_belt" asks for months; its threshold is always 1. */
export function criterionOf(draft: CriterionDraft): Criterion {
  const value = Number(draft.value);
  return draft.type === 'time_since_last_belt'
    ? { type: draft.type, threshold: 1, minMonths: value }
    : { type: draft.type, threshold: value };
}

export const criteriaValid = (criteria: CriterionDraft[]) =>
  criteria.every((criterion) => Number(criterion.value) >= 1);

/** The list of a path's criteria, each with its type and its threshold or months, removable. */
export function CriteriaEditor({
  criteria,
  onChange,
}: {
  criteria: CriterionDraft[];
  onChange: (criteria: CriterionDraft[]) => void;
}) {
  const { t } = useTranslation('owner');
  const setCriterion = (index: number, change: Partial<CriterionDraft>) =>
    onChange(criteria.map((criterion, at) => (at === index ? { ...criterion, ...change } : criterion)));
  return (
    <>
      {criteria.map((criterion, index) => (
        <Group key={index} align="flex-end" wrap="nowrap" data-testid={`graduation-path-criterion-${index}`}>
          <Select
            style={{ flex: 2 }}
            label={t('graduationPaths.form.criterionType')}
            data={CRITERION_TYPES.map((type) => ({
              value: type,
              label: t(`graduationPaths.criteria.${type}`),
            }))}
            value={criterion.type}
            onChange={(value) => value && setCriterion(index, { type: value as CriterionType })}
            allowDeselect={false}
            data-testid={`graduation-path-criterion-${index}-type`}
          />
          <TextInput
            style={{ flex: 1 }}
            label={t(
              criterion.type === 'time_since_last_belt'
                ? 'graduationPaths.form.minMonths'
                : 'graduationPaths.form.threshold',
            )}
            value={criterion.value}
            inputMode="numeric"
            onChange={(event) => setCriterion(index, { value: digits(event.currentTarget.value) })}
            data-testid={`graduation-path-criterion-${index}-value`}
          />
          <ActionIcon
            variant="subtle"
            color="red"
            size="lg"
            aria-label={t('graduationPaths.form.removeCriterion')}
            onClick={() => onChange(criteria.filter((_, at) => at !== index))}
          >
            <Icon name="delete" size={18} />
          </ActionIcon>
        </Group>
      ))}
      <Button
        variant="default"
        leftSection={<Icon name="add" size={18} />}
        onClick={() => onChange([...criteria, { type: 'classes_attended', value: '1' }])}
        data-testid="graduation-path-add-criterion"
      >
        {t('graduationPaths.form.addCriterion')}
      </Button>
    </>
  );
}

import { Button, Group, Select, TextInput } from '@mantine/core';
import { useRouter } from '@tanstack/react-router';
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { BirthdayField } from '@/components/forms/BirthdayField';
import { WEIGHT_CATEGORIES_SIMPLIFIED } from '@/constants/weightCategories';

/** The personal details a member's profile holds, as the forms edit them (empty text: none). */
export interface ProfileValues {
  firstName: string;
  lastName: string;
  phoneNumber: string;
  birthday: string;
  country: string;
  gender: string;
  weightCategory: string;
}

export type ProfileErrors = Partial<Record<keyof ProfileValues, string>>;

export const EMPTY_PROFILE_VALUES: ProfileValues = {
  firstName: '',
  lastName: '',
  phoneNumber: '',
  birthday: '',
  country: '',
  gender: '',
  weightCategory: '',
};

interface ProfileFieldsProps {
  values: ProfileValues;
  errors: ProfileErrors;
  onChange(field: keyof ProfileValues, value: string): void;
  /** Prefix of each field's test id (`<prefix>-firstName`…). */
  testIdPrefix: string;
  /** Drawn between the names and the rest (e-mail, password…). */
  afterNames?: ReactNode;
}

/** The member's name, contact and body details: one fieldset for every form that edits a profile. */
export function ProfileFields({ values, errors, onChange, testIdPrefix, afterNames }: ProfileFieldsProps) {
  const { t } = useTranslation(['profile', 'common']);
  const router = useRouter();
  const text = (field: 'firstName' | 'lastName' | 'phoneNumber' | 'country', type?: string) => (
    <TextInput
      label={t(`editProfile.fields.${field}`)}
      type={type}
      value={values[field]}
      error={errors[field]}
      onChange={(event) => onChange(field, event.currentTarget.value)}
      data-testid={`${testIdPrefix}-${field}`}
    />
  );
  return (
    <>
      {text('firstName')}
      {text('lastName')}
      {afterNames}
      {text('phoneNumber', 'tel')}
      <BirthdayField
        label={t('editProfile.fields.birthday')}
        value={values.birthday}
        error={errors.birthday}
        onChange={(value) => onChange('birthday', value)}
        required={false}
        testId={`${testIdPrefix}-birthday`}
      />
      {text('country')}
      <Select
        label={t('editProfile.fields.gender')}
        data={[
          { value: 'male', label: t('common:labels.male') },
          { value: 'female', label: t('common:labels.female') },
        ]}
        value={values.gender || null}
        onChange={(value) => onChange('gender', value ?? '')}
        clearable
        data-testid={`${testIdPrefix}-gender`}
      />
      <Group align="flex-end" wrap="nowrap">
        <Select
          style={{ flex: 1 }}
          label={t('editProfile.fields.weightCategory')}
          data={WEIGHT_CATEGORIES_SIMPLIFIED.map(({ value, label }) => ({ value, label }))}
          value={values.weightCategory || null}
          onChange={(value) => onChange('weightCategory', value ?? '')}
          clearable
          data-testid={`${testIdPrefix}-weightCategory`}
        />
        <Button variant="subtle" onClick={() => void router.navigate({ to: '/weight-info' as '/' })}>
          {t('editProfile.weightInfo')}
        </Button>
      </Group>
    </>
  );
}

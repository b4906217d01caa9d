import { PasswordInput, Stack } from '@mantine/core';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { PasswordChecklist } from '@/components/auth/PasswordChecklist';

interface NewPasswordFieldProps {
  label: string;
  value: string;
  onChange(value: string): void;
  error?: string | null;
}

/** A new-password field with its show/hide toggle and the live rule checklist under it. */
export function NewPasswordField({ label, value, onChange, error }: NewPasswordFieldProps) {
  const { t } = useTranslation('auth');
  const [visible, setVisible] = useState(false);
  return (
    <Stack gap={6}>
      <PasswordInput
        label={label}
        withAsterisk
        autoComplete="new-password"
        name="password"
        value={value}
        onChange={(event) => onChange(event.currentTarget.value)}
        error={error}
        visible={visible}
        onVisibilityChange={setVisible}
        visibilityToggleButtonProps={{
          'aria-label': visible ? t('login.hidePassword') : t('login.showPassword'),
        }}
      />
      <PasswordChecklist password={value} />
    </Stack>
  );
}

import { Button, Stack, Text, Title } from '@mantine/core';
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { FormBanner } from '@/components/auth/FormBanner';
import { NewPasswordField } from '@/components/auth/NewPasswordField';
import { passwordError } from '@/utils/passwordRules';

interface NewPasswordFormProps {
  title: string;
  subtitle: string;
  label: string;
  submitLabel: string;
  pending: boolean;
  /** The service's refusal, already in words; none while nothing failed. */
  failure: string | null;
  /** Called only with a password that meets the rules. */
  onSubmit(password: string): void;
}

/** Choosing a new password from an e-mailed link: the rules are checked before anything is sent. */
export function NewPasswordForm({
  title,
  subtitle,
  label,
  submitLabel,
  pending,
  failure,
  onSubmit,
}: NewPasswordFormProps) {
  const { t } = useTranslation(['auth', 'common']);
  const [password, setPassword] = useState('');
  const [fieldError, setFieldError] = useState<string | null>(null);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    const problem = passwordError(password, t);
    setFieldError(problem);
    if (!problem) onSubmit(password);
  };

  return (
    <form onSubmit={submit} noValidate>
      <Stack gap="md">
        <Title order={2}>{title}</Title>
        <Text c="dimmed">{subtitle}</Text>
        <FormBanner message={failure} />
        <NewPasswordField label={label} value={password} onChange={setPassword} error={fieldError} />
        <Button type="submit" loading={pending} fullWidth>
          {submitLabel}
        </Button>
      </Stack>
    </form>
  );
}

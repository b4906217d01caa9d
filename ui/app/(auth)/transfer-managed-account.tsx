import { Anchor, Button, Paper, Stack, Text, Title } from '@mantine/core';
import { createFileRoute } from '@tanstack/react-router';
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { AuthSplitFrame } from '@/components/auth/AuthSplitFrame';
import { FormBanner } from '@/components/auth/FormBanner';
import { validateLinkSearch } from '@/components/auth/linkSearch';
import { MessagePanel } from '@/components/auth/MessagePanel';
import { NewPasswordField } from '@/components/auth/NewPasswordField';
import { PUBLIC_WEB_URL } from '@/constants/config';
import { linkFailureMessage } from '@/hooks/auth/sessionErrors';
import { useCompleteTransferManagedAccount } from '@/hooks/auth/useAuthMutations';
import { passwordError } from '@/utils/passwordRules';

export const Route = createFileRoute('/(auth)/transfer-managed-account')({
  validateSearch: validateLinkSearch,
  component: TransferManagedAccountScreen,
});

function TransferManagedAccountScreen() {
  const { t } = useTranslation(['auth', 'common']);
  const { id, token } = Route.useSearch();
  const complete = useCompleteTransferManagedAccount();
  const [password, setPassword] = useState('');
  const [fieldError, setFieldError] = useState<string | null>(null);
  const toLogin = { label: t('verifyEmail.backToLogin'), to: '/login' };

  if (!id || !token) {
    return (
      <AuthSplitFrame>
        <MessagePanel
          tone="error"
          title={t('transferManagedAccount.invalidLinkTitle')}
          message={t('transferManagedAccount.invalidLinkMessage')}
          action={toLogin}
        />
      </AuthSplitFrame>
    );
  }

  if (complete.isSuccess) {
    return (
      <AuthSplitFrame>
        <Stack gap="lg">
          <MessagePanel
            tone="success"
            title={t('transferManagedAccount.successTitle')}
            message={t('transferManagedAccount.successMessage')}
            action={toLogin}
          />
          <Paper withBorder p="md">
            <Text fw={500}>{t('transferManagedAccount.downloadTitle')}</Text>
            <Anchor href={`${PUBLIC_WEB_URL}/get`} target="_blank" rel="noopener noreferrer">
              {t('transferManagedAccount.downloadLink')}
            </Anchor>
          </Paper>
        </Stack>
      </AuthSplitFrame>
    );
  }

  const submit = (event: FormEvent) => {
    event.preventDefault();
    const problem = passwordError(password, t);
    setFieldError(problem);
    if (!problem) complete.mutate({ id, token, password });
  };

  const failure = complete.isError
    ? linkFailureMessage(
        complete.error,
        {
          'invalid_token|already_used': t('transferManagedAccount.errors.invalidToken'),
          expired: t('transferManagedAccount.errors.expired'),
          weak_password: t('transferManagedAccount.errors.weakPassword'),
        },
        t('common:errors.generic'),
      ).message
    : null;

  return (
    <AuthSplitFrame>
      <form onSubmit={submit} noValidate>
        <Stack gap="md">
          <Title order={2}>{t('transferManagedAccount.title')}</Title>
          <Text c="dimmed">{t('transferManagedAccount.subtitle')}</Text>
          <FormBanner message={failure} />
          <NewPasswordField
            label={t('login.passwordLabel')}
            value={password}
            onChange={setPassword}
            error={fieldError}
          />
          <Button type="submit" loading={complete.isPending} fullWidth>
            {t('transferManagedAccount.submitButton')}
          </Button>
        </Stack>
      </form>
    </AuthSplitFrame>
  );
}

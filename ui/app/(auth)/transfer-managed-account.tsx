import { Anchor, Paper, Stack, Text } from '@mantine/core';
import { createFileRoute } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';
import { AuthSplitFrame } from '@/components/auth/AuthSplitFrame';
import { validateLinkSearch } from '@/components/auth/linkSearch';
import { MessagePanel } from '@/components/auth/MessagePanel';
import { NewPasswordForm } from '@/components/auth/NewPasswordForm';
import { PUBLIC_WEB_URL } from '@/constants/config';
import { linkFailureMessage } from '@/hooks/auth/sessionErrors';
import { useCompleteTransferManagedAccount } from '@/hooks/auth/useAuthMutations';

export const Route = createFileRoute('/(auth)/transfer-managed-account')({
  validateSearch: validateLinkSearch,
  component: TransferManagedAccountScreen,
});

function TransferManagedAccountScreen() {
  const { t } = useTranslation(['auth', 'common']);
  const { id, token } = Route.useSearch();
  const complete = useCompleteTransferManagedAccount();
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
      <NewPasswordForm
        title={t('transferManagedAccount.title')}
        subtitle={t('transferManagedAccount.subtitle')}
        label={t('login.passwordLabel')}
        submitLabel={t('transferManagedAccount.submitButton')}
        pending={complete.isPending}
        failure={failure}
        onSubmit={(password) => complete.mutate({ id, token, password })}
      />
    </AuthSplitFrame>
  );
}

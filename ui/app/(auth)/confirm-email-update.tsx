import { createFileRoute } from '@tanstack/react-router';
import { useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { AuthSplitFrame } from '@/components/auth/AuthSplitFrame';
import { validateLinkSearch } from '@/components/auth/linkSearch';
import { MessagePanel } from '@/components/auth/MessagePanel';
import { linkFailureMessage } from '@/hooks/auth/sessionErrors';
import { useAuth } from '@/hooks/auth/useAuth';
import { useConfirmEmailUpdateByLink } from '@/hooks/auth/useAuthMutations';

export const Route = createFileRoute('/(auth)/confirm-email-update')({
  validateSearch: validateLinkSearch,
  component: ConfirmEmailUpdateScreen,
});

function ConfirmEmailUpdateScreen() {
  const { t } = useTranslation(['auth', 'common']);
  const { id, token } = Route.useSearch();
  const { isAuthenticated, refreshUserProfile } = useAuth();
  const confirm = useConfirmEmailUpdateByLink();
  const started = useRef(false);

  useEffect(() => {
    if (started.current || !id || !token) return;
    started.current = true;
    confirm.mutate(
      { id, token },
      { onSuccess: () => isAuthenticated && refreshUserProfile().catch(() => undefined) },
    );
  });

  const back = isAuthenticated
    ? { label: t('verifyEmail.continue'), to: '/' }
    : { label: t('verifyEmail.backToLogin'), to: '/login' };
  let panel;
  if (!id || !token) {
    panel = (
      <MessagePanel
        tone="error"
        title={t('confirmEmailUpdate.errorTitle')}
        message={t('verifyEmail.errors.invalidParams')}
        action={back}
      />
    );
  } else if (confirm.isSuccess) {
    panel = (
      <MessagePanel
        tone="success"
        title={t('confirmEmailUpdate.successTitle')}
        message={t('confirmEmailUpdate.successMessage')}
        action={back}
      />
    );
  } else if (confirm.isError) {
    const { message } = linkFailureMessage(
      confirm.error,
      {
        already_used: t('confirmEmailUpdate.errors.alreadyUsed'),
        expired: t('confirmEmailUpdate.errors.expired'),
        invalid_code: t('confirmEmailUpdate.errors.invalidCode'),
        too_many_attempts: t('confirmEmailUpdate.errors.tooManyAttempts'),
        verification_not_found: t('confirmEmailUpdate.errors.verificationNotFound'),
        email_already_in_use: t('confirmEmailUpdate.errors.emailAlreadyInUse'),
      },
      t('confirmEmailUpdate.errors.generic'),
    );
    panel = (
      <MessagePanel tone="error" title={t('confirmEmailUpdate.errorTitle')} message={message} action={back} />
    );
  } else {
    panel = <MessagePanel tone="waiting" title={t('verifyEmail.verifying')} />;
  }
  return <AuthSplitFrame>{panel}</AuthSplitFrame>;
}

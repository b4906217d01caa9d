import { createFileRoute } from '@tanstack/react-router';
import { useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { AuthSplitFrame } from '@/components/auth/AuthSplitFrame';
import { validateLinkSearch } from '@/components/auth/linkSearch';
import { MessagePanel } from '@/components/auth/MessagePanel';
import { linkFailureMessage } from '@/hooks/auth/sessionErrors';
import { useAuth } from '@/hooks/auth/useAuth';
import { useVerifyEmailByToken } from '@/hooks/auth/useAuthMutations';
import { analytics } from '@/lib/analytics';

export const Route = createFileRoute('/(auth)/verify-email')({
  validateSearch: validateLinkSearch,
  component: VerifyEmailScreen,
});

function VerifyEmailScreen() {
  const { t } = useTranslation(['auth', 'common']);
  const { id, token } = Route.useSearch();
  const { isAuthenticated } = useAuth();
  const verify = useVerifyEmailByToken();
  const started = useRef(false);
  const complete = Boolean(id && token);

  const failureOf = (error: unknown) =>
    linkFailureMessage(
      error,
      {
        already_used: t('verifyEmail.errors.alreadyUsed'),
        expired: t('verifyEmail.errors.expired'),
        invalid_token: t('verifyEmail.errors.invalidToken'),
      },
      t('verifyEmail.errors.generic'),
    );

  useEffect(() => {
    if (started.current) return;
    started.current = true;
    if (!id || !token) {
      analytics.track('email_verification_failed', { error_type: 'invalid_params' });
      return;
    }
    verify.mutate(
      { id, token },
      {
        onSuccess: () => analytics.track('email_verified'),
        onError: (error) =>
          analytics.track('email_verification_failed', { error_type: failureOf(error).code }),
      },
    );
  });

  const back = { label: t('verifyEmail.backToLogin'), to: '/login' };
  let panel;
  if (!complete) {
    panel = (
      <MessagePanel
        tone="error"
        title={t('verifyEmail.errorTitle')}
        message={t('verifyEmail.errors.invalidParams')}
        action={back}
      />
    );
  } else if (verify.isSuccess) {
    panel = (
      <MessagePanel
        tone="success"
        title={t('verifyEmail.successTitle')}
        message={
          isAuthenticated
            ? t('verifyEmail.successMessageAuthenticated')
            : t('verifyEmail.successMessageNotAuthenticated')
        }
        action={isAuthenticated ? { label: t('verifyEmail.continue'), to: '/' } : back}
      />
    );
  } else if (verify.isError) {
    panel = (
      <MessagePanel
        tone="error"
        title={t('verifyEmail.errorTitle')}
        message={failureOf(verify.error).message}
        action={back}
      />
    );
  } else {
    panel = <MessagePanel tone="waiting" title={t('verifyEmail.verifying')} />;
  }
  return <AuthSplitFrame>{panel}</AuthSplitFrame>;
}

import { createFileRoute, useNavigate } from '@tanstack/react-router';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { AuthSplitFrame } from '@/components/auth/AuthSplitFrame';
import { MessagePanel } from '@/components/auth/MessagePanel';
import { NewPasswordForm } from '@/components/auth/NewPasswordForm';
import { linkFailureMessage } from '@/hooks/auth/sessionErrors';
import { useAuth } from '@/hooks/auth/useAuth';
import { useResetPasswordWithToken } from '@/hooks/auth/useAuthMutations';
import { analytics } from '@/lib/analytics';

interface ResetSearch {
  email?: string;
  token?: string;
}

export const Route = createFileRoute('/(auth)/reset-password')({
  validateSearch: (search: Record<string, unknown>): ResetSearch => ({
    ...(typeof search.email === 'string' && search.email ? { email: search.email } : {}),
    ...(typeof search.token === 'string' && search.token ? { token: search.token } : {}),
  }),
  component: ResetPasswordScreen,
});

function ResetPasswordScreen() {
  const { t } = useTranslation(['auth', 'common']);
  const { email, token } = Route.useSearch();
  const { login } = useAuth();
  const navigate = useNavigate();
  const reset = useResetPasswordWithToken();
  const [done, setDone] = useState<'loggingIn' | 'loginFailed' | null>(null);

  if (!email || !token) {
    return (
      <AuthSplitFrame>
        <MessagePanel
          tone="error"
          title={t('resetPassword.invalidLinkTitle')}
          message={t('resetPassword.invalidLinkMessage')}
          action={{ label: t('resetPassword.requestNewLink'), to: '/forgot-password' }}
        />
      </AuthSplitFrame>
    );
  }

  const submit = (password: string) => {
    reset.mutate(
      { email, token, password },
      {
        onSuccess: async () => {
          analytics.track('password_reset_completed');
          setDone('loggingIn');
          try {
            // The sign-in goes on by itself: to the code screen for an account with a second
            // factor, else into the application (or to a kept invitation link).
            await login(email, password);
          } catch (error) {
            console.warn('Auto-login failed after password reset', error);
            setDone('loginFailed');
            void navigate({ to: '/login', replace: true });
          }
        },
      },
    );
  };

  if (done) {
    return (
      <AuthSplitFrame>
        <MessagePanel
          tone={done === 'loggingIn' ? 'waiting' : 'success'}
          title={t('resetPassword.successTitle')}
          message={
            done === 'loggingIn'
              ? t('resetPassword.successMessageLoggingIn')
              : t('resetPassword.successMessage')
          }
        />
      </AuthSplitFrame>
    );
  }

  const failure = reset.isError
    ? linkFailureMessage(
        reset.error,
        {
          'invalid_token|already_used': t('resetPassword.errors.invalidToken'),
          expired: t('resetPassword.errors.expired'),
          weak_password: t('resetPassword.errors.weakPassword'),
          user_not_found: t('resetPassword.errors.userNotFound'),
          not_verified: t('resetPassword.errors.notVerified'),
        },
        t('common:errors.generic'),
      ).message
    : null;

  return (
    <AuthSplitFrame>
      <NewPasswordForm
        title={t('resetPassword.title')}
        subtitle={email}
        label={t('resetPassword.newPasswordLabel')}
        submitLabel={t('resetPassword.submitButton')}
        pending={reset.isPending}
        failure={failure}
        onSubmit={submit}
      />
    </AuthSplitFrame>
  );
}

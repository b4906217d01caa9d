import { Anchor, Button, Stack, Text, TextInput, Title } from '@mantine/core';
import { createFileRoute, Link, useCanGoBack, useRouter } from '@tanstack/react-router';
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { AuthSplitFrame } from '@/components/auth/AuthSplitFrame';
import { FormBanner } from '@/components/auth/FormBanner';
import { useResetPassword } from '@/hooks/auth/useAuthMutations';
import { analytics } from '@/lib/analytics';
import { isValidEmail } from '@/utils/passwordRules';

export const Route = createFileRoute('/(auth)/forgot-password')({
  validateSearch: (search: Record<string, unknown>): { email?: string } =>
    typeof search.email === 'string' ? { email: search.email } : {},
  component: ForgotPasswordScreen,
});

function ForgotPasswordScreen() {
  const { t } = useTranslation(['auth', 'validation', 'common']);
  const search = Route.useSearch();
  const router = useRouter();
  const canGoBack = useCanGoBack();
  const [email, setEmail] = useState(search.email ?? '');
  const [emailError, setEmailError] = useState<string | null>(null);
  const reset = useResetPassword();

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!isValidEmail(email)) return setEmailError(t('validation:email.invalid'));
    setEmailError(null);
    reset.mutate(email.trim(), { onSuccess: () => analytics.track('password_reset_requested') });
  };

  const back = () => (canGoBack ? router.history.back() : void router.navigate({ to: '/login' }));

  if (reset.isSuccess) {
    return (
      <AuthSplitFrame>
        <Stack gap="md" align="flex-start">
          <Title order={2}>{t('forgotPassword.successTitle')}</Title>
          <Text>{t('forgotPassword.successMessage')}</Text>
          <Button component={Link} to="/login">
            {t('forgotPassword.backToLogin')}
          </Button>
        </Stack>
      </AuthSplitFrame>
    );
  }

  return (
    <AuthSplitFrame>
      <form onSubmit={submit} noValidate>
        <Stack gap="md">
          <Anchor
            component="button"
            type="button"
            onClick={back}
            size="sm"
            style={{ alignSelf: 'flex-start' }}
          >
            {t('forgotPassword.back')}
          </Anchor>
          <Title order={2}>{t('forgotPassword.title')}</Title>
          <Text c="dimmed">{t('forgotPassword.subtitle')}</Text>
          <FormBanner message={reset.isError ? reset.error.message || t('common:errors.generic') : null} />
          <TextInput
            label={t('login.emailLabel')}
            placeholder={t('login.emailPlaceholder')}
            type="email"
            autoComplete="email"
            name="email"
            value={email}
            onChange={(event) => setEmail(event.currentTarget.value)}
            error={emailError}
          />
          <Button type="submit" loading={reset.isPending} fullWidth>
            {t('forgotPassword.submitButton')}
          </Button>
        </Stack>
      </form>
    </AuthSplitFrame>
  );
}

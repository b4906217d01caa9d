import { Anchor, Button, Group, PasswordInput, Stack, Text, TextInput, Title } from '@mantine/core';
import { createFileRoute, Link } from '@tanstack/react-router';
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { AuthSplitFrame } from '@/components/auth/AuthSplitFrame';
import { FormBanner } from '@/components/auth/FormBanner';
import { Config } from '@/constants/config';
import { loginErrorType } from '@/hooks/auth/sessionErrors';
import { useAuth } from '@/hooks/auth/useAuth';
import { analytics } from '@/lib/analytics';
import { isValidEmail } from '@/utils/passwordRules';

export const Route = createFileRoute('/(auth)/login')({
  staticData: { title: 'login' },
  component: LoginScreen,
});

interface LoginErrors {
  email?: string;
  password?: string;
}

function LoginScreen() {
  const { t } = useTranslation(['auth', 'validation', 'common']);
  const { login, isLoading } = useAuth();
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [errors, setErrors] = useState<LoginErrors>({});
  const [failure, setFailure] = useState<string | null>(null);
  const [passwordVisible, setPasswordVisible] = useState(false);

  const validate = (): LoginErrors => ({
    email: isValidEmail(email) ? undefined : t('validation:email.invalid'),
    password: password ? undefined : t('validation:password.required'),
  });

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const found = validate();
    setErrors(found);
    if (found.email || found.password) return;
    setFailure(null);
    try {
      await login(email.trim(), password);
    } catch (error) {
      const message = (error instanceof Error && error.message) || t('common:errors.generic');
      setFailure(message);
      analytics.track('login_failed', { error_type: loginErrorType(message) });
    }
  };

  const typedEmail = email.trim();

  return (
    <AuthSplitFrame formWidth={480}>
      <form onSubmit={submit} noValidate>
        <Stack gap="md">
          <Title order={2}>{t('login.title')}</Title>
          <FormBanner message={failure} />
          <TextInput
            label={t('login.emailLabel')}
            placeholder={t('login.emailPlaceholder')}
            type="email"
            autoComplete="email"
            value={email}
            onChange={(event) => setEmail(event.currentTarget.value)}
            error={errors.email}
            name="email"
          />
          <PasswordInput
            label={t('login.passwordLabel')}
            autoComplete="current-password"
            value={password}
            onChange={(event) => setPassword(event.currentTarget.value)}
            error={errors.password}
            name="password"
            visible={passwordVisible}
            onVisibilityChange={setPasswordVisible}
            visibilityToggleButtonProps={{
              'aria-label': passwordVisible ? t('login.hidePassword') : t('login.showPassword'),
            }}
          />
          <Group justify="flex-end">
            <Anchor
              size="sm"
              renderRoot={(props) => (
                <Link {...props} to="/forgot-password" search={typedEmail ? { email: typedEmail } : {}} />
              )}
            >
              {t('login.forgotPassword')}
            </Anchor>
          </Group>
          <Button type="submit" size="md" loading={isLoading} disabled={isLoading} fullWidth>
            {t('login.submitButton')}
          </Button>
          <Text size="sm" ta="center">
            {t('login.noAccount')}{' '}
            <Anchor component={Link} to="/onboarding-signup">
              {t('login.signupLink')}
            </Anchor>
          </Text>
          <Text size="xs" c="dimmed" ta="center" mt="lg">
            {t('login.versionLabel', { version: Config.version })}
          </Text>
        </Stack>
      </form>
    </AuthSplitFrame>
  );
}

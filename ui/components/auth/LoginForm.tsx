import { Anchor, Button, Group, PasswordInput, Stack, Text, TextInput, Title } from '@mantine/core';
import type { FormEvent, ReactElement, Ref } from 'react';
import { useTranslation } from 'react-i18next';
import { FormBanner } from '@/components/auth/FormBanner';
import { Config } from '@/constants/config';

export interface LoginErrors {
  email?: string;
  password?: string;
}

/** How the form's two links are drawn: router links in the application, plain anchors before it. */
export type LoginLinkRenderer = (
  to: '/forgot-password' | '/onboarding-signup',
  props: Record<string, unknown>,
  search?: Record<string, string>,
) => ReactElement;

export interface LoginFormProps {
  email: string;
  password: string;
  errors: LoginErrors;
  failure: string | null;
  passwordVisible: boolean;
  loading: boolean;
  renderLink: LoginLinkRenderer;
  onEmailChange(value: string): void;
  onPasswordChange(value: string): void;
  onPasswordVisibilityChange(visible: boolean): void;
  onSubmit(event: FormEvent): void;
  emailRef?: Ref<HTMLInputElement>;
  passwordRef?: Ref<HTMLInputElement>;
}

/**
 * The sign-in form as drawn. The same component draws the screen the page shell paints before the
 * application has loaded (see `lib/prepaint`), so the two look alike to the pixel.
 */
export function LoginForm({ emailRef, passwordRef, ...props }: LoginFormProps) {
  const { t } = useTranslation(['auth', 'common']);
  const typedEmail = props.email.trim();
  return (
    <form onSubmit={props.onSubmit} noValidate>
      <Stack gap="md">
        <Title order={2}>{t('login.title')}</Title>
        <FormBanner message={props.failure} />
        <TextInput
          ref={emailRef}
          label={t('login.emailLabel')}
          placeholder={t('login.emailPlaceholder')}
          type="email"
          autoComplete="email"
          value={props.email}
          onChange={(event) => props.onEmailChange(event.currentTarget.value)}
          error={props.errors.email}
          name="email"
        />
        <PasswordInput
          ref={passwordRef}
          label={t('login.passwordLabel')}
          autoComplete="current-password"
          value={props.password}
          onChange={(event) => props.onPasswordChange(event.currentTarget.value)}
          error={props.errors.password}
          name="password"
          visible={props.passwordVisible}
          onVisibilityChange={props.onPasswordVisibilityChange}
          visibilityToggleButtonProps={{
            'aria-label': props.passwordVisible ? t('login.hidePassword') : t('login.showPassword'),
          }}
        />
        <Group justify="flex-end">
          <Anchor
            size="sm"
            renderRoot={(root) =>
              props.renderLink('/forgot-password', root, typedEmail ? { email: typedEmail } : {})
            }
          >
            {t('login.forgotPassword')}
          </Anchor>
        </Group>
        <Button type="submit" size="md" loading={props.loading} disabled={props.loading} fullWidth>
          {t('login.submitButton')}
        </Button>
        <Text size="sm" ta="center">
          {t('login.noAccount')}{' '}
          <Anchor renderRoot={(root) => props.renderLink('/onboarding-signup', root)}>
            {t('login.signupLink')}
          </Anchor>
        </Text>
        <Text size="xs" c="dimmed" ta="center" mt="lg">
          {t('login.versionLabel', { version: Config.version })}
        </Text>
      </Stack>
    </form>
  );
}

import { createFileRoute, Link } from '@tanstack/react-router';
import { useRef, useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { AuthSplitFrame } from '@/components/auth/AuthSplitFrame';
import { LoginForm, type LoginErrors, type LoginLinkRenderer } from '@/components/auth/LoginForm';
import { loginErrorType } from '@/hooks/auth/sessionErrors';
import { useAuth } from '@/hooks/auth/useAuth';
import { analytics } from '@/lib/analytics';
import { prepaintSubmitted, takeOverPrepaintedSignIn, type PrepaintedSignIn } from '@/lib/prepaint/takeover';
import { useTakeOver } from '@/lib/prepaint/useTakeOver';
import { isValidEmail } from '@/utils/passwordRules';

export const Route = createFileRoute('/(auth)/login')({
  staticData: { title: 'login' },
  component: LoginScreen,
});

const renderLink: LoginLinkRenderer = (to, props, search) => <Link {...props} to={to} search={search} />;

function LoginScreen() {
  const { t } = useTranslation(['auth', 'validation', 'common']);
  const { login, isLoading } = useAuth();
  // What the visitor typed into the form the page shell drew before the application loaded.
  const [early] = useState<PrepaintedSignIn | null>(takeOverPrepaintedSignIn);
  const [email, setEmail] = useState(early?.email ?? '');
  const [password, setPassword] = useState(early?.password ?? '');
  const [errors, setErrors] = useState<LoginErrors>({});
  const [failure, setFailure] = useState<string | null>(null);
  const [passwordVisible, setPasswordVisible] = useState(early?.passwordVisible ?? false);
  const emailRef = useRef<HTMLInputElement>(null);
  const passwordRef = useRef<HTMLInputElement>(null);

  const attempt = async () => {
    const found: LoginErrors = {
      email: isValidEmail(email) ? undefined : t('validation:email.invalid'),
      password: password ? undefined : t('validation:password.required'),
    };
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

  const submit = (event: FormEvent) => {
    event.preventDefault();
    void attempt();
  };

  // The early form goes in the same frame as this one is drawn, with the caret where it was. Its
  // fields stopped taking input when they were read; a submission may still have come since, and
  // is carried out now that the session code is here.
  useTakeOver(
    () => (early !== null && (early.submitted || prepaintSubmitted()) ? true : null),
    () => void attempt(),
    () => {
      if (!early?.focus) return;
      const input = (early.focus.field === 'email' ? emailRef : passwordRef).current;
      input?.focus();
      // E-mail fields have no selection to set (the browser throws).
      if (input && early.focus.selection && input.selectionStart !== null)
        input.setSelectionRange(...early.focus.selection);
    },
  );

  return (
    <AuthSplitFrame formWidth={480}>
      <LoginForm
        email={email}
        password={password}
        errors={errors}
        failure={failure}
        passwordVisible={passwordVisible}
        loading={isLoading}
        renderLink={renderLink}
        onEmailChange={setEmail}
        onPasswordChange={setPassword}
        onPasswordVisibilityChange={setPasswordVisible}
        onSubmit={submit}
        emailRef={emailRef}
        passwordRef={passwordRef}
      />
    </AuthSplitFrame>
  );
}

import { Button, Group, SimpleGrid, Stack, Text, TextInput, Title } from '@mantine/core';
import { createFileRoute, Link, useNavigate } from '@tanstack/react-router';
import { useEffect, useRef, useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { DraftAcademyForm } from '@/components/academies/DraftAcademyForm';
import { FormBanner } from '@/components/auth/FormBanner';
import { NewPasswordField } from '@/components/auth/NewPasswordField';
import { OnboardingChoice, OnboardingFrame } from '@/components/auth/OnboardingChoice';
import { BirthdayField } from '@/components/forms/BirthdayField';
import { Icon } from '@/components/Icon';
import { useSubmitDraftAcademy } from '@/hooks/academies/useSubmitDraftAcademy';
import { enterApplication } from '@/hooks/auth/session';
import { useAuth } from '@/hooks/auth/useAuth';
import { analytics } from '@/lib/analytics';
import type { PrepaintAction } from '@/lib/prepaint/shared';
import { prepaintChosen, takeOverPrepaintedChoice } from '@/lib/prepaint/takeover';
import { useTakeOver } from '@/lib/prepaint/useTakeOver';
import { accountFieldErrors } from '@/utils/passwordRules';

const STEPS = ['choice', 'welcome', 'account', 'academy', 'success'] as const;
type Step = 0 | 1 | 2 | 3 | 4;

export const Route = createFileRoute('/(auth)/onboarding-signup')({
  validateSearch: (search: Record<string, unknown>): { step?: 'owner' } =>
    search.step === 'owner' ? { step: 'owner' } : {},
  component: OnboardingSignupScreen,
});

function WelcomeStep({ onNext, onBack }: { onNext(): void; onBack(): void }) {
  const { t } = useTranslation('onboarding');
  return (
    <Stack gap="lg">
      <Title order={2}>{t('welcome.title')}</Title>
      <Text c="dimmed">{t('welcome.subtitle')}</Text>
      <Stack gap="sm">
        <Group gap="sm" wrap="nowrap">
          <Icon name="person" />
          <Text>{t('welcome.stepAccount')}</Text>
        </Group>
        <Group gap="sm" wrap="nowrap">
          <Icon name="sports_martial_arts" />
          <Text>{t('welcome.stepAcademy')}</Text>
        </Group>
      </Stack>
      <Group justify="space-between">
        <Button variant="default" onClick={onBack}>
          {t('back')}
        </Button>
        <Button onClick={onNext}>{t('continue')}</Button>
      </Group>
    </Stack>
  );
}

function AccountStep({ onDone }: { onDone(): void }) {
  const { t } = useTranslation(['onboarding', 'auth', 'validation']);
  const { signup, isLoading } = useAuth();
  const [values, setValues] = useState({
    firstName: '',
    lastName: '',
    email: '',
    phoneNumber: '',
    password: '',
    birthday: '',
  });
  const [errors, setErrors] = useState<Partial<Record<keyof typeof values, string>>>({});
  const [failure, setFailure] = useState<string | null>(null);
  const set = (key: keyof typeof values) => (value: string) =>
    setValues((previous) => ({ ...previous, [key]: value }));

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const found = accountFieldErrors(values, t);
    setErrors(found);
    if (Object.keys(found).length) return;
    setFailure(null);
    try {
      await signup(
        values.email.trim(),
        values.password,
        values.firstName.trim(),
        values.lastName.trim(),
        new Date(values.birthday).toISOString(),
        '',
        '',
        '',
        values.phoneNumber.trim(),
        true,
      );
      onDone();
    } catch (error) {
      setFailure((error instanceof Error && error.message) || t('errors.signupFailed'));
    }
  };

  return (
    <form onSubmit={submit} noValidate>
      <Stack gap="md">
        <Title order={2}>{t('account.title')}</Title>
        <FormBanner message={failure} />
        <SimpleGrid cols={{ base: 1, sm: 2 }}>
          <TextInput
            label={t('auth:signup.firstNameLabel')}
            value={values.firstName}
            onChange={(e) => set('firstName')(e.currentTarget.value)}
            error={errors.firstName}
            required
          />
          <TextInput
            label={t('auth:signup.lastNameLabel')}
            value={values.lastName}
            onChange={(e) => set('lastName')(e.currentTarget.value)}
            error={errors.lastName}
            required
          />
        </SimpleGrid>
        <TextInput
          label={t('auth:login.emailLabel')}
          type="email"
          value={values.email}
          onChange={(e) => set('email')(e.currentTarget.value)}
          error={errors.email}
          required
        />
        <TextInput
          label={t('auth:signup.phoneLabel')}
          type="tel"
          value={values.phoneNumber}
          onChange={(e) => set('phoneNumber')(e.currentTarget.value)}
          error={errors.phoneNumber}
          required
        />
        <NewPasswordField
          label={t('auth:login.passwordLabel')}
          value={values.password}
          onChange={set('password')}
          error={errors.password}
        />
        <BirthdayField
          label={t('auth:signup.birthdayLabel')}
          value={values.birthday}
          onChange={set('birthday')}
          error={errors.birthday}
        />
        <Button type="submit" loading={isLoading} fullWidth>
          {t('account.submit')}
        </Button>
      </Stack>
    </form>
  );
}

/** The new owner files his academy request; it waits for the platform's approval. */
function AcademyStep({ onCreated, onSkip }: { onCreated(): void; onSkip(): void }) {
  const { t } = useTranslation('onboarding');
  const { submit, busy, failure } = useSubmitDraftAcademy({
    fallbackFailure: t('errors.academyFailed'),
    onFiled: onCreated,
  });

  return (
    <Stack gap="md">
      <Title order={2}>{t('academy.title')}</Title>
      <Text c="dimmed">{t('academy.subtitle')}</Text>
      <DraftAcademyForm
        onSubmit={submit}
        busy={busy}
        failure={failure}
        submitLabel={t('academy.submit')}
        secondaryAction={
          <Button variant="subtle" onClick={onSkip} disabled={busy}>
            {t('academy.skipButton')}
          </Button>
        }
      />
    </Stack>
  );
}

function SuccessStep({ academyCreated }: { academyCreated: boolean }) {
  const { t } = useTranslation('onboarding');
  const enter = () => {
    analytics.track('onboarding_completed', { path: 'create', academy_created: academyCreated });
    void enterApplication();
  };
  return (
    <Stack gap="lg" align="center" ta="center">
      <Text c="green.7" lh={1}>
        <Icon name="celebration" size={56} />
      </Text>
      <Title order={2}>{t('success.title')}</Title>
      <Text c="dimmed">{t(academyCreated ? 'success.academyMessage' : 'success.message')}</Text>
      <Button onClick={enter}>{t('success.button')}</Button>
    </Stack>
  );
}

function OnboardingSignupScreen() {
  const search = Route.useSearch();
  const navigate = useNavigate();
  const [step, setStep] = useState<Step>(search.step === 'owner' ? 1 : 0);
  const [academyCreated, setAcademyCreated] = useState(false);
  const stepRef = useRef<Step>(step);
  useEffect(() => {
    stepRef.current = step;
  }, [step]);

  useEffect(
    () => () => {
      if (stepRef.current !== 4) {
        analytics.track('onboarding_abandoned', { step: stepRef.current, step_name: STEPS[stepRef.current] });
      }
    },
    [],
  );

  const choose = (action: PrepaintAction) => {
    if (action === 'create') {
      analytics.track('onboarding_step_completed', { step: 0 });
      setStep(1);
    } else {
      void navigate({ to: action === 'join' ? '/signup' : '/login' });
    }
  };

  // The first step the page shell drew goes in the same frame as this one is drawn, the focus
  // where it was; a choice clicked on it is carried out once the screen is here.
  const [early] = useState(takeOverPrepaintedChoice);
  useTakeOver(() => early && (early.chosen ?? prepaintChosen()), choose);

  const progress = step === 2 ? 33 : step === 3 ? 66 : step === 4 ? 100 : null;
  return (
    <OnboardingFrame progress={progress} step={step}>
      {step === 0 && (
        <OnboardingChoice
          onChoose={choose}
          renderLoginLink={(props) => <Link {...props} to="/login" />}
          focused={early?.focus}
        />
      )}
      {step === 1 && <WelcomeStep onNext={() => setStep(2)} onBack={() => setStep(0)} />}
      {step === 2 && <AccountStep onDone={() => setStep(3)} />}
      {step === 3 && (
        <AcademyStep
          onCreated={() => {
            setAcademyCreated(true);
            setStep(4);
          }}
          onSkip={() => setStep(4)}
        />
      )}
      {step === 4 && <SuccessStep academyCreated={academyCreated} />}
    </OnboardingFrame>
  );
}

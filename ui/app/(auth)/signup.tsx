import {
  ActionIcon,
  Anchor,
  Button,
  Group,
  Paper,
  SegmentedControl,
  Select,
  SimpleGrid,
  Stack,
  Text,
  TextInput,
  Title,
} from '@mantine/core';
import { useMediaQuery } from '@mantine/hooks';
import { createFileRoute, Link } from '@tanstack/react-router';
import { useEffect, useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { AuthSplitFrame } from '@/components/auth/AuthSplitFrame';
import { FormBanner } from '@/components/auth/FormBanner';
import { LegalText, type LegalDocument } from '@/components/auth/LegalText';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { NewPasswordField } from '@/components/auth/NewPasswordField';
import { BirthdayField } from '@/components/forms/BirthdayField';
import { BeltDot } from '@/components/graduations/BeltDot';
import { GraduationForm } from '@/components/graduations/GraduationForm';
import { Icon } from '@/components/Icon';
import { WeightInfoContent } from '@/components/weight/WeightInfoContent';
import { WEIGHT_CATEGORIES_SIMPLIFIED } from '@/constants/weightCategories';
import { enterApplicationAfterSignup } from '@/hooks/auth/session';
import { useAuth } from '@/hooks/auth/useAuth';
import { analytics } from '@/lib/analytics';
import { toast } from '@/lib/toast';
import { graduationsApi } from '@/services/graduationsApi';
import { useCurrentLanguage } from '@/stores/languageStore';
import {
  latestBeltColor,
  useSignupGraduationsStore,
  type SignupGraduation,
} from '@/stores/signupGraduationsStore';
import { accountFieldErrors } from '@/utils/passwordRules';

export const Route = createFileRoute('/(auth)/signup')({
  staticData: { title: 'signup' },
  component: SignupScreen,
});

/** Leaves time to read the info toast before the page reloads into the application. */
const TOAST_READING_MS = 2500;

const FIELD_ORDER = ['firstName', 'email', 'password', 'phoneNumber', 'birthday', 'graduations'] as const;
type Field = (typeof FIELD_ORDER)[number] | 'lastName' | 'gender' | 'weightCategory';

interface Values {
  firstName: string;
  lastName: string;
  email: string;
  phoneNumber: string;
  password: string;
  birthday: string;
  gender: string;
  weightCategory: string | null;
}

async function createSignupGraduations(userId: number, graduations: SignupGraduation[]): Promise<boolean> {
  const results = await Promise.allSettled(
    graduations.map((entry) =>
      graduationsApi.createGraduation(userId, entry.sportSlug, {
        sportId: entry.sportId,
        beltColor: entry.beltColor,
        stripes: entry.stripes,
        dateAwarded: entry.dateAwarded,
        awardedBy: entry.awardedBy,
        notes: entry.notes,
      }),
    ),
  );
  return results.every((result) => result.status === 'fulfilled');
}

function SignupScreen() {
  const { t } = useTranslation(['auth', 'validation', 'common']);
  const language = useCurrentLanguage();
  const { signup, isLoading } = useAuth();
  const wide = useMediaQuery('(min-width: 1280px)');
  const graduations = useSignupGraduationsStore((state) => state.graduations);
  const removeGraduation = useSignupGraduationsStore((state) => state.remove);
  const [values, setValues] = useState<Values>({
    firstName: '',
    lastName: '',
    email: '',
    phoneNumber: '',
    password: '',
    birthday: '',
    gender: '',
    weightCategory: null,
  });
  const [errors, setErrors] = useState<Partial<Record<Field, string>>>({});
  const [failure, setFailure] = useState<string | null>(null);
  const [finishing, setFinishing] = useState(false);
  const [modal, setModal] = useState<'graduation' | 'weight' | LegalDocument | null>(null);

  useEffect(() => {
    useSignupGraduationsStore.getState().clear();
  }, []);

  const set = (key: keyof Values) => (value: string | null) =>
    setValues((previous) => ({ ...previous, [key]: value }));
  const required = t('validation:required');

  const validate = (): Partial<Record<Field, string>> => {
    const found: Partial<Record<Field, string>> = accountFieldErrors(values, t);
    if (!values.gender) found.gender = required;
    if (!values.weightCategory) found.weightCategory = required;
    if (graduations.length === 0) found.graduations = t('signup.graduationRequired');
    return found;
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const found = validate();
    setErrors(found);
    const first = FIELD_ORDER.find((field) => found[field]);
    if (Object.keys(found).length > 0) {
      document
        .querySelector(`[data-field="${first ?? 'graduations'}"]`)
        ?.scrollIntoView({ behavior: 'smooth', block: 'center' });
      return;
    }
    setFailure(null);
    try {
      const user = await signup(
        values.email.trim(),
        values.password,
        values.firstName.trim(),
        values.lastName.trim(),
        new Date(values.birthday).toISOString(),
        latestBeltColor(graduations),
        values.gender,
        values.weightCategory ?? '',
        values.phoneNumber.trim(),
        true,
      );
      setFinishing(true);
      const allSaved = await createSignupGraduations(user.id, graduations);
      useSignupGraduationsStore.getState().clear();
      if (!allSaved) {
        toast.info(t('signup.someGraduationsFailed'));
        await new Promise((resolve) => setTimeout(resolve, TOAST_READING_MS));
      }
      await enterApplicationAfterSignup();
    } catch (error) {
      setFinishing(false);
      const message = (error instanceof Error && error.message) || t('common:errors.generic');
      setFailure(message);
      const lower = message.toLowerCase();
      analytics.track('signup_failed', {
        error_type: lower.includes('network') || lower.includes('timeout') ? 'network_error' : 'unknown',
        step: 'signup_form',
      });
      window.scrollTo({ top: 0, behavior: 'smooth' });
    }
  };

  const dateFormat = new Intl.DateTimeFormat(language, { day: 'numeric', month: 'short', year: 'numeric' });

  return (
    <AuthSplitFrame>
      <form onSubmit={submit} noValidate>
        <Stack gap="md">
          <Title order={2}>{t('signup.title')}</Title>
          <FormBanner message={failure} />
          <SimpleGrid cols={wide ? 2 : 1}>
            <TextInput
              data-field="firstName"
              label={t('signup.firstNameLabel')}
              autoComplete="given-name"
              name="firstName"
              value={values.firstName}
              onChange={(event) => set('firstName')(event.currentTarget.value)}
              error={errors.firstName}
              required
            />
            <TextInput
              data-field="lastName"
              label={t('signup.lastNameLabel')}
              autoComplete="family-name"
              name="lastName"
              value={values.lastName}
              onChange={(event) => set('lastName')(event.currentTarget.value)}
              error={errors.lastName}
              required
            />
          </SimpleGrid>
          <TextInput
            data-field="email"
            label={t('login.emailLabel')}
            placeholder={t('login.emailPlaceholder')}
            type="email"
            autoComplete="email"
            name="email"
            value={values.email}
            onChange={(event) => set('email')(event.currentTarget.value)}
            error={errors.email}
            required
          />
          <TextInput
            data-field="phoneNumber"
            label={t('signup.phoneLabel')}
            type="tel"
            autoComplete="tel"
            name="phoneNumber"
            value={values.phoneNumber}
            onChange={(event) => set('phoneNumber')(event.currentTarget.value)}
            error={errors.phoneNumber}
            required
          />
          <div data-field="password">
            <NewPasswordField
              label={t('login.passwordLabel')}
              value={values.password}
              onChange={set('password')}
              error={errors.password}
            />
          </div>
          <BirthdayField
            label={t('signup.birthdayLabel')}
            name="birthday"
            value={values.birthday}
            onChange={set('birthday')}
            error={errors.birthday}
          />
          <Stack gap={4}>
            <Text size="sm" fw={500}>
              {t('signup.genderLabel')}
            </Text>
            <SegmentedControl
              value={values.gender}
              onChange={set('gender')}
              data={[
                { value: 'male', label: t('signup.genderMale') },
                { value: 'female', label: t('signup.genderFemale') },
              ]}
              aria-label={t('signup.genderLabel')}
            />
            {errors.gender && (
              <Text size="xs" c="red">
                {errors.gender}
              </Text>
            )}
          </Stack>
          <Group align="flex-end" gap="xs" wrap="nowrap">
            <Select
              style={{ flex: 1 }}
              label={t('signup.weightCategoryLabel')}
              name="weightCategory"
              data={WEIGHT_CATEGORIES_SIMPLIFIED.map(({ value, label }) => ({ value, label }))}
              value={values.weightCategory}
              onChange={set('weightCategory')}
              error={errors.weightCategory}
              required
            />
            <ActionIcon
              variant="light"
              size="lg"
              mb={errors.weightCategory ? 22 : 0}
              aria-label={t('signup.weightInfo')}
              onClick={() => setModal('weight')}
            >
              <Icon name="info" size={20} />
            </ActionIcon>
          </Group>
          <Stack gap="xs" data-field="graduations">
            <Text size="sm" fw={500}>
              {t('signup.graduationsLabel')}
            </Text>
            {graduations.map((entry) => (
              <Paper key={entry.id} withBorder p="xs" data-testid="signup-graduation">
                <Group justify="space-between" wrap="nowrap">
                  <Group gap="sm" wrap="nowrap">
                    <BeltDot code={entry.beltColor} size={18} />
                    <Stack gap={0}>
                      <Text size="sm" fw={500}>
                        {entry.sportName} - {entry.gradeName}
                      </Text>
                      <Text size="xs" c="dimmed">
                        {dateFormat.format(new Date(entry.dateAwarded))}
                      </Text>
                    </Stack>
                  </Group>
                  <ActionIcon
                    variant="subtle"
                    color="red"
                    aria-label={t('signup.removeGraduation')}
                    onClick={() => removeGraduation(entry.id)}
                  >
                    <Icon name="delete" size={20} />
                  </ActionIcon>
                </Group>
              </Paper>
            ))}
            {errors.graduations && graduations.length === 0 && (
              <Text size="xs" c="red">
                {errors.graduations}
              </Text>
            )}
            <Button
              variant="light"
              leftSection={<Icon name="add" size={18} />}
              onClick={() => setModal('graduation')}
            >
              {t('signup.addGraduation')}
            </Button>
          </Stack>
          <Text size="sm" c="dimmed">
            {t('signup.termsText')}{' '}
            <Anchor component="button" type="button" onClick={() => setModal('termsOfService')}>
              {t('signup.termsLink')}
            </Anchor>{' '}
            {t('signup.termsAnd')}{' '}
            <Anchor component="button" type="button" onClick={() => setModal('privacyPolicy')}>
              {t('signup.privacyLink')}
            </Anchor>
            .
          </Text>
          <Button type="submit" size="md" loading={isLoading || finishing} fullWidth>
            {t('signup.submitButton')}
          </Button>
          <Text size="sm" ta="center">
            {t('signup.alreadyHaveAccount')}{' '}
            <Anchor component={Link} to="/login">
              {t('signup.loginLink')}
            </Anchor>
          </Text>
        </Stack>
      </form>
      {modal === 'graduation' && (
        <ModalFrame onClose={() => setModal(null)} label={t('signup.addGraduation')}>
          <GraduationForm
            mode="signup"
            birthday={values.birthday || undefined}
            onDone={() => setModal(null)}
          />
        </ModalFrame>
      )}
      {(modal === 'privacyPolicy' || modal === 'termsOfService') && (
        <ModalFrame onClose={() => setModal(null)} label={t(`${modal}.title`)}>
          <LegalText document={modal} />
        </ModalFrame>
      )}
      {modal === 'weight' && (
        <ModalFrame onClose={() => setModal(null)} label={t('signup.weightInfo')}>
          <WeightInfoContent />
        </ModalFrame>
      )}
    </AuthSplitFrame>
  );
}

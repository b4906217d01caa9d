import { Badge, Button, Divider, Group, Select, Stack, Text, TextInput, Title } from '@mantine/core';
import { createFileRoute, useRouter } from '@tanstack/react-router';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { ProfilePhotoManager } from '@/components/pictures/ProfilePhotoManager';
import { EmailChangeDialog } from '@/components/profile/EmailChangeDialog';
import { oldEnough } from '@/components/profile/emailChange';
import { WEIGHT_CATEGORIES_SIMPLIFIED } from '@/constants/weightCategories';
import { useDeleteAccount } from '@/hooks/auth/useAuthMutations';
import { useUpdateProfile } from '@/hooks/profile/useProfileEditing';
import { showAlert } from '@/lib/alerts';
import { analytics } from '@/lib/analytics';
import type { User } from '@/services/authApi';
import { useUser } from '@/stores/profileStore';

export const Route = createFileRoute('/edit-profile')({
  staticData: {
    modal: true,
    palette: { key: 'editProfile', kind: 'action', icon: 'edit', audience: 'everyone', order: 200 },
  },
  component: EditProfileScreen,
});

function EditProfileScreen() {
  const user = useUser();
  if (!user) return null;
  return <EditProfileForm user={user} />;
}

interface Values {
  firstName: string;
  lastName: string;
  phoneNumber: string;
  birthday: string;
  country: string;
  gender: string;
  weightCategory: string;
}

type Errors = Partial<Record<keyof Values, string>>;

const MIN_AGE = 2;

function valuesOf(user: User): Values {
  return {
    firstName: user.firstName ?? '',
    lastName: user.lastName ?? '',
    phoneNumber: user.phoneNumber ?? '',
    birthday: (user.birthday ?? '').slice(0, 10),
    country: user.country ?? '',
    gender: user.gender ?? '',
    weightCategory: user.weightCategory ?? '',
  };
}

function EditProfileForm({ user }: { user: User }) {
  const { t } = useTranslation(['profile', 'common', 'validation']);
  const close = useCloseModal('/profil');
  const router = useRouter();
  const update = useUpdateProfile();
  const removeAccount = useDeleteAccount();
  const [values, setValues] = useState<Values>(() => valuesOf(user));
  const [errors, setErrors] = useState<Errors>({});
  const [emailDialog, setEmailDialog] = useState(false);

  const change = (field: keyof Values, value: string) => {
    setValues((current) => ({ ...current, [field]: value }));
    setErrors((current) => ({ ...current, [field]: undefined }));
  };

  const save = () => {
    const found: Errors = {};
    if (!values.firstName.trim()) found.firstName = t('validation:firstName.required');
    if (!values.lastName.trim()) found.lastName = t('validation:lastName.required');
    if (values.birthday && !oldEnough(values.birthday, MIN_AGE))
      found.birthday = t('validation:birthday.minAge', { min: MIN_AGE });
    setErrors(found);
    if (Object.keys(found).length > 0) return;
    const fields = {
      firstName: values.firstName.trim(),
      lastName: values.lastName.trim(),
      phoneNumber: values.phoneNumber.trim() || null,
      birthday: values.birthday || null,
      country: values.country.trim() || null,
      gender: values.gender || null,
      beltColor: user.beltColor ?? null,
      weightCategory: values.weightCategory || null,
    };
    update.mutate(fields, {
      onSuccess: () => {
        analytics.track('profile_edited', { changed_fields: Object.keys(fields).join(',') });
        showAlert({
          title: t('common:success.title'),
          message: t('editProfile.success.message'),
          buttons: [{ text: t('common:buttons.ok'), onPress: close }],
        });
      },
      onError: (error) =>
        showAlert({
          title: t('common:errors.title'),
          message: error.message || t('editProfile.error.message'),
        }),
    });
  };

  // Three confirmations, each opened once the previous one has closed.
  const deleteAccount = () => {
    const base = 'editProfile.dangerZone.deleteAccount';
    const ask = (step: 'alert1' | 'alert2' | 'alert3', next: () => void) =>
      showAlert({
        title: t(`${base}.${step}.title`),
        message: t(`${base}.${step}.message`),
        buttons: [
          { text: t('common:buttons.cancel'), style: 'cancel' },
          { text: t(`${base}.${step}.confirm`), style: 'destructive', onPress: () => setTimeout(next, 0) },
        ],
      });
    ask('alert1', () =>
      ask('alert2', () =>
        ask('alert3', () =>
          removeAccount.mutate(undefined, {
            onSuccess: () => void router.navigate({ to: '/login' as '/', replace: true }),
            onError: (error) =>
              showAlert({ title: t('common:errors.title'), message: error.message || t(`${base}.error`) }),
          }),
        ),
      ),
    );
  };

  const verified = user.status === 'verified' || user.status === 'active';

  return (
    <ModalFrame onClose={close} label={t('editProfile.title')}>
      <Stack gap="md" maw={560} mx="auto" w="100%" data-testid="edit-profile">
        <Title order={3}>{t('editProfile.title')}</Title>
        <Group justify="center">
          <ProfilePhotoManager user={user} size={100} />
        </Group>
        <TextInput
          label={t('editProfile.fields.firstName')}
          value={values.firstName}
          error={errors.firstName}
          onChange={(event) => change('firstName', event.currentTarget.value)}
          data-testid="field-firstName"
        />
        <TextInput
          label={t('editProfile.fields.lastName')}
          value={values.lastName}
          error={errors.lastName}
          onChange={(event) => change('lastName', event.currentTarget.value)}
          data-testid="field-lastName"
        />
        <Stack gap={4}>
          <Text size="sm" fw={500}>
            {t('editProfile.fields.email')}
          </Text>
          <Text truncate data-testid="current-email">
            {user.email}
          </Text>
          <Group justify="space-between">
            <Badge color={verified ? 'green' : 'orange'} variant="light">
              {verified ? t('emailField.verified') : t('emailField.notVerified')}
            </Badge>
            <Button variant="light" size="xs" onClick={() => setEmailDialog(true)} data-testid="change-email">
              {t('emailField.change')}
            </Button>
          </Group>
        </Stack>
        <TextInput
          label={t('editProfile.fields.phoneNumber')}
          type="tel"
          value={values.phoneNumber}
          onChange={(event) => change('phoneNumber', event.currentTarget.value)}
          data-testid="field-phoneNumber"
        />
        <TextInput
          label={t('editProfile.fields.birthday')}
          type="date"
          value={values.birthday}
          error={errors.birthday}
          onChange={(event) => change('birthday', event.currentTarget.value)}
          data-testid="field-birthday"
        />
        <TextInput
          label={t('editProfile.fields.country')}
          value={values.country}
          onChange={(event) => change('country', event.currentTarget.value)}
          data-testid="field-country"
        />
        <Select
          label={t('editProfile.fields.gender')}
          data={[
            { value: 'male', label: t('common:labels.male') },
            { value: 'female', label: t('common:labels.female') },
          ]}
          value={values.gender || null}
          onChange={(value) => change('gender', value ?? '')}
          clearable
          data-testid="field-gender"
        />
        <Group align="flex-end" wrap="nowrap">
          <Select
            style={{ flex: 1 }}
            label={t('editProfile.fields.weightCategory')}
            data={WEIGHT_CATEGORIES_SIMPLIFIED.map(({ value, label }) => ({ value, label }))}
            value={values.weightCategory || null}
            onChange={(value) => change('weightCategory', value ?? '')}
            clearable
          />
          <Button variant="subtle" onClick={() => void router.navigate({ to: '/weight-info' as '/' })}>
            {t('editProfile.weightInfo')}
          </Button>
        </Group>
        <Button onClick={save} loading={update.isPending} data-testid="save-profile">
          {t('editProfile.actions.save')}
        </Button>
        <Divider label={t('editProfile.dangerZone.title')} labelPosition="center" color="red" />
        <Button
          color="red"
          variant="outline"
          onClick={deleteAccount}
          loading={removeAccount.isPending}
          data-testid="delete-account"
        >
          {t('editProfile.dangerZone.deleteAccount.button')}
        </Button>
      </Stack>
      <EmailChangeDialog
        opened={emailDialog}
        onClose={() => setEmailDialog(false)}
        userId={user.id}
        currentEmail={user.email ?? ''}
      />
    </ModalFrame>
  );
}

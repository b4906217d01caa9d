import { Badge, Button, Divider, Group, Stack, Text, Title } from '@mantine/core';
import { createFileRoute, useRouter } from '@tanstack/react-router';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { ProfilePhotoManager } from '@/components/pictures/ProfilePhotoManager';
import { ProfileFields, type ProfileErrors, type ProfileValues } from '@/components/members/ProfileFields';
import { EmailChangeDialog } from '@/components/profile/EmailChangeDialog';
import { oldEnough } from '@/components/profile/emailChange';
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

type Values = ProfileValues;
type Errors = ProfileErrors;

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
        <ProfileFields
          values={values}
          errors={errors}
          onChange={change}
          testIdPrefix="field"
          afterNames={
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
                <Button
                  variant="light"
                  size="xs"
                  onClick={() => setEmailDialog(true)}
                  data-testid="change-email"
                >
                  {t('emailField.change')}
                </Button>
              </Group>
            </Stack>
          }
        />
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

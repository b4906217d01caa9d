import { Alert, Button, PasswordInput, Select, Stack, Switch, TextInput, Title } from '@mantine/core';
import { createFileRoute } from '@tanstack/react-router';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { PasswordChecklist } from '@/components/auth/PasswordChecklist';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { ManagedMemberPhoto } from '@/components/members/ManagedMemberPhoto';
import { PendingMemberPhoto } from '@/components/members/PendingMemberPhoto';
import {
  EMPTY_PROFILE_VALUES,
  ProfileFields,
  type ProfileErrors,
  type ProfileValues,
} from '@/components/members/ProfileFields';
import { positiveId, readUserFormMode, type UserFormMode } from '@/components/members/userFormMode';
import { useScreenSearchParams } from '@/components/navigation/modalLocation';
import { oldEnough } from '@/components/profile/emailChange';
import { BELT_COLORS } from '@/constants/belts';
import { useAcademies } from '@/hooks/academies/useAcademies';
import { useBeltLabel } from '@/hooks/grades/useGrades';
import { useMember } from '@/hooks/members/useMember';
import { useCreateAccount, useUpdateAccount } from '@/hooks/members/useAccounts';
import { useCreateManagedUserWithPhoto, useUpdateManagedUser } from '@/hooks/members/useManagedMembers';
import { showAlert } from '@/lib/alerts';
import { analytics } from '@/lib/analytics';
import type { User } from '@/services/authApi';
import { useIsAdmin } from '@/stores/profileRoles';
import { releasePictureUrl } from '@/utils/imageCrop';
import { isValidEmail, passwordError } from '@/utils/passwordRules';

export const Route = createFileRoute('/user-form')({
  staticData: { modal: true },
  component: UserFormScreen,
});

function UserFormScreen() {
  // Drawn over its caller, the screen reads its own address's query.
  const mode = readUserFormMode(useScreenSearchParams(), useIsAdmin());
  const member = useMember(mode.userId);
  if (mode.userId && !member.data) return null;
  return <UserForm key={member.data?.id ?? 'new'} mode={mode} existing={member.data ?? null} />;
}

interface AccountValues {
  email: string;
  password: string;
  beltColor: string;
  role: 'Student' | 'Professor';
  academyId: string;
}

type Errors = ProfileErrors & Partial<Record<keyof AccountValues, string>>;

const MIN_AGE = 2;

function profileValuesOf(user: User | null): ProfileValues {
  if (!user) return { ...EMPTY_PROFILE_VALUES };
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

/** Empty texts are left out of what is sent. */
function filled(values: object): Record<string, string> {
  return Object.fromEntries(
    Object.entries(values as Record<string, string>)
      .map(([key, value]) => [key, value.trim()] as const)
      .filter(([, value]) => value !== ''),
  );
}

function UserForm({ mode, existing }: { mode: UserFormMode; existing: User | null }) {
  const { t } = useTranslation(['owner', 'profile', 'common', 'validation']);
  const close = useCloseModal('/owner/users');
  const beltLabel = useBeltLabel();
  const isNew = existing === null;
  const existingAcademyId = existing?.user_roles?.[0]?.academy_id ?? null;
  const [managed, setManaged] = useState(mode.isManaged);
  const showAcademyChoice = isNew && !mode.hideAcademySelection && !managed;
  const academies = useAcademies({ enabled: showAcademyChoice });
  const roleHere = existing?.user_roles?.find(
    (entry) => entry.academy_id === (mode.defaultAcademyId ?? existingAcademyId),
  )?.role;
  const [values, setValues] = useState<ProfileValues>(() => profileValuesOf(existing));
  const [account, setAccount] = useState<AccountValues>({
    email: existing?.email ?? '',
    password: '',
    beltColor: existing?.beltColor ?? '',
    role: roleHere === 'professor' ? 'Professor' : 'Student',
    academyId: mode.defaultAcademyId ? String(mode.defaultAcademyId) : '',
  });
  const [errors, setErrors] = useState<Errors>({});
  const createManaged = useCreateManagedUserWithPhoto();
  // A new managed member's photo waits here, as a local picture, until he exists.
  const [pendingPhoto, setPendingPhoto] = useState<string | null>(null);
  const updateManaged = useUpdateManagedUser();
  const createAccount = useCreateAccount();
  const updateAccount = useUpdateAccount();
  const pending =
    createManaged.isPending || updateManaged.isPending || createAccount.isPending || updateAccount.isPending;
  const managedAcademyId = mode.defaultAcademyId ?? existingAcademyId;

  const changeProfile = (field: keyof ProfileValues, value: string) => {
    setValues((current) => ({ ...current, [field]: value }));
    setErrors((current) => ({ ...current, [field]: undefined }));
  };
  const changeAccount = <K extends keyof AccountValues>(field: K, value: AccountValues[K]) => {
    setAccount((current) => ({ ...current, [field]: value }));
    setErrors((current) => ({ ...current, [field]: undefined }));
  };

  const validate = (): Errors => {
    const found: Errors = {};
    if (!values.firstName.trim()) found.firstName = t('validation:firstName.required');
    if (!values.lastName.trim()) found.lastName = t('validation:lastName.required');
    if (!managed) {
      if (isNew) {
        const problem = passwordError(account.password, t);
        if (problem) found.password = problem;
      }
      if (!isValidEmail(account.email) || /\s/.test(account.email.trim()))
        found.email = t('validation:email.invalid');
    }
    if (values.birthday && !oldEnough(values.birthday, MIN_AGE))
      found.birthday = t('validation:birthday.minAge', { min: MIN_AGE });
    return found;
  };

  const failed = (fallback: string) => (error: Error) =>
    showAlert({ title: t('common:errors.title'), message: error.message || fallback });
  const done = (message: string) =>
    showAlert({
      title: t('common:success.title'),
      message,
      buttons: [{ text: t('common:buttons.ok'), onPress: close }],
    });
  const createFailed = failed(t('userForm.errors.createFailed'));
  const updateFailed = failed(t('userForm.errors.updateFailed'));

  const saveManaged = () => {
    if (managedAcademyId === null) {
      showAlert({ title: t('common:errors.title'), message: t('userForm.errors.noAcademy') });
      return;
    }
    const fields = {
      ...filled({ ...values, beltColor: account.beltColor }),
      activeMembership: true,
      role: account.role,
    };
    if (existing) {
      updateManaged.mutate(
        { academyId: managedAcademyId, userId: existing.id, fields },
        { onSuccess: () => done(t('userForm.success.managedUpdated')), onError: updateFailed },
      );
      return;
    }
    createManaged.mutate(
      { academyId: managedAcademyId, fields, photo: pendingPhoto },
      {
        onSuccess: ({ created, photoError }) => {
          analytics.track('user_created_by_owner', { role: account.role, is_managed: true });
          // Sent (or failed) now: the form no longer needs the picture.
          releasePictureUrl(pendingPhoto);
          setPendingPhoto(null);
          if (!photoError) {
            done(t('userForm.success.managedCreated'));
            return;
          }
          console.warn('[Members] The new member was created without his photo', photoError);
          showAlert({
            title: t('userForm.errors.photoUploadTitle'),
            message: t('userForm.errors.photoUploadMessage', {
              name: `${created.firstName ?? ''} ${created.lastName ?? ''}`.trim(),
              message: photoError.message || t('profile:photoManager.errors.uploadMessage'),
            }),
            buttons: [{ text: t('common:buttons.ok'), onPress: close }],
          });
        },
        onError: createFailed,
      },
    );
  };

  const saveAccount = () => {
    if (existing) {
      updateAccount.mutate(
        {
          userId: existing.id,
          fields: { ...filled(values), ...(account.beltColor ? { beltColor: account.beltColor } : {}) },
        },
        { onSuccess: () => done(t('userForm.success.updated')), onError: updateFailed },
      );
      return;
    }
    const academyId = positiveId(account.academyId);
    const { firstName, lastName, ...rest } = filled(values);
    createAccount.mutate(
      {
        ...rest,
        firstName: firstName ?? '',
        lastname: lastName ?? '',
        email: account.email.trim(),
        password: account.password,
        role: account.role === 'Professor' ? 'professor' : 'student',
        ...(account.beltColor ? { beltColor: account.beltColor } : {}),
        ...(academyId ? { academyId } : {}),
      },
      {
        onSuccess: () => {
          analytics.track('user_created_by_owner', { role: account.role, is_managed: false });
          done(t('userForm.success.created'));
        },
        onError: createFailed,
      },
    );
  };

  const save = () => {
    const found = validate();
    setErrors(found);
    if (Object.keys(found).length > 0) return;
    if (managed) saveManaged();
    else saveAccount();
  };

  return (
    <ModalFrame onClose={close} label={t(isNew ? 'userForm.title.new' : 'userForm.title.edit')}>
      <Stack gap="md" maw={560} mx="auto" w="100%" data-testid="managed-form">
        <Title order={3}>{t(isNew ? 'userForm.title.new' : 'userForm.title.edit')}</Title>
        {isNew && mode.canToggleManaged && (
          <Switch
            label={t('userForm.managed.toggleTitle')}
            description={t('userForm.managed.toggleDescription')}
            checked={managed}
            onChange={(event) => setManaged(event.currentTarget.checked)}
            data-testid="managed-toggle"
          />
        )}
        {managed && (
          <Alert color="blue" variant="light" data-testid="managed-info">
            {t(isNew ? 'userForm.managed.infoCreate' : 'userForm.managed.infoEdit')}
          </Alert>
        )}
        {managed && existing && managedAcademyId !== null && (
          <Stack align="center">
            <ManagedMemberPhoto academyId={managedAcademyId} user={existing} size={96} />
          </Stack>
        )}
        {managed && !existing && managedAcademyId !== null && (
          <PendingMemberPhoto
            photo={pendingPhoto}
            onChange={setPendingPhoto}
            initials={`${values.firstName.trim()[0] ?? ''}${values.lastName.trim()[0] ?? ''}`}
          />
        )}
        <ProfileFields
          values={values}
          errors={errors}
          onChange={changeProfile}
          testIdPrefix="managed"
          afterNames={
            managed ? null : (
              <>
                {isNew && (
                  <Stack gap={6}>
                    <PasswordInput
                      label={t('userForm.fields.password')}
                      withAsterisk
                      autoComplete="new-password"
                      value={account.password}
                      error={errors.password}
                      onChange={(event) => changeAccount('password', event.currentTarget.value)}
                      data-testid="managed-password"
                    />
                    <PasswordChecklist password={account.password} />
                  </Stack>
                )}
                <TextInput
                  label={t('profile:editProfile.fields.email')}
                  type="email"
                  withAsterisk
                  value={account.email}
                  error={errors.email}
                  onChange={(event) => changeAccount('email', event.currentTarget.value)}
                  data-testid="managed-email"
                />
              </>
            )
          }
        />
        <Select
          label={t('users.beltFilter')}
          data={BELT_COLORS.map(({ code }) => ({ value: code, label: beltLabel(code) }))}
          value={account.beltColor || null}
          onChange={(value) => changeAccount('beltColor', value ?? '')}
          searchable
          clearable
          data-testid="managed-beltColor"
        />
        <Select
          label={t('managedForm.role')}
          data={[
            { value: 'Student', label: t('common:userCategories.Student') },
            { value: 'Professor', label: t('common:userCategories.Professor') },
          ]}
          value={account.role}
          onChange={(value) => changeAccount('role', value === 'Professor' ? 'Professor' : 'Student')}
          data-testid="managed-role"
        />
        {showAcademyChoice && (
          <Select
            label={t('userForm.fields.academy')}
            data={(academies.data ?? []).map((academy) => ({
              value: String(academy.id),
              label: academy.name,
            }))}
            value={account.academyId || null}
            onChange={(value) => changeAccount('academyId', value ?? '')}
            searchable
            clearable
            data-testid="managed-academy"
          />
        )}
        <Button onClick={save} loading={pending} data-testid="managed-save">
          {isNew ? t('common:buttons.create') : t('common:buttons.edit')}
        </Button>
      </Stack>
    </ModalFrame>
  );
}

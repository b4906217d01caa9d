import { Button, Select, Stack, TextInput, Title } from '@mantine/core';
import { createFileRoute, useRouter } from '@tanstack/react-router';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { useScreenSearchParams } from '@/components/navigation/modalLocation';
import { oldEnough } from '@/components/profile/emailChange';
import { BELT_COLORS } from '@/constants/belts';
import { useBeltLabel } from '@/hooks/grades/useGrades';
import { useMember } from '@/hooks/members/useMember';
import { useCreateManagedUser, useUpdateManagedUser } from '@/hooks/members/useManagedMembers';
import { showAlert } from '@/lib/alerts';
import type { User } from '@/services/authApi';
import { useActiveAcademyId } from '@/stores/profileStore';

interface UserFormSearch {
  userId?: number;
}

export const Route = createFileRoute('/user-form')({
  staticData: { modal: true },
  validateSearch: (search: Record<string, unknown>): UserFormSearch => readUserFormSearch(search.userId),
  component: UserFormScreen,
});

function readUserFormSearch(value: unknown): UserFormSearch {
  const id = Number(value);
  return value != null && Number.isInteger(id) && id > 0 ? { userId: id } : {};
}

/** Creates a member the academy manages, or edits one (`userId`). */
function UserFormScreen() {
  // Drawn over its caller, the screen reads its own address's query.
  const { userId } = readUserFormSearch(useScreenSearchParams().get('userId'));
  const member = useMember(userId ?? null);
  if (userId && !member.data) return null;
  return <ManagedMemberForm key={member.data?.id ?? 'new'} existing={member.data ?? null} />;
}

interface Values {
  firstName: string;
  lastName: string;
  birthday: string;
  gender: string;
  beltColor: string;
  role: 'Student' | 'Professor';
}

function ManagedMemberForm({ existing }: { existing: User | null }) {
  const { t } = useTranslation(['owner', 'profile', 'common', 'validation']);
  const close = useCloseModal('/owner/users');
  const router = useRouter();
  const academyId = useActiveAcademyId();
  const beltLabel = useBeltLabel();
  const create = useCreateManagedUser();
  const update = useUpdateManagedUser();
  const [values, setValues] = useState<Values>({
    firstName: existing?.firstName ?? '',
    lastName: existing?.lastName ?? '',
    birthday: (existing?.birthday ?? '').slice(0, 10),
    gender: existing?.gender ?? '',
    beltColor: existing?.beltColor ?? '',
    role:
      existing?.user_roles?.find((entry) => entry.academy_id === academyId)?.role === 'professor'
        ? 'Professor'
        : 'Student',
  });
  const [errors, setErrors] = useState<Partial<Record<keyof Values, string>>>({});
  const change = (field: keyof Values, value: string) => {
    setValues((current) => ({ ...current, [field]: value }));
    setErrors((current) => ({ ...current, [field]: undefined }));
  };

  const save = () => {
    const found: Partial<Record<keyof Values, string>> = {};
    if (!values.firstName.trim()) found.firstName = t('validation:firstName.required');
    if (!values.lastName.trim()) found.lastName = t('validation:lastName.required');
    if (values.birthday && !oldEnough(values.birthday, 2))
      found.birthday = t('validation:birthday.minAge', { min: 2 });
    setErrors(found);
    if (Object.keys(found).length > 0 || academyId === null) return;
    const fields = {
      firstName: values.firstName.trim(),
      lastName: values.lastName.trim(),
      birthday: values.birthday || null,
      gender: values.gender || null,
      beltColor: values.beltColor || null,
      role: values.role,
    };
    const failed = (error: Error) =>
      showAlert({ title: t('common:errors.title'), message: error.message || t('common:errors.generic') });
    if (existing)
      update.mutate({ academyId, userId: existing.id, fields }, { onSuccess: close, onError: failed });
    else
      create.mutate(
        { academyId, fields },
        {
          onSuccess: (user) =>
            void router.navigate({
              to: '/profile/$id' as '/',
              params: { id: String(user.id) } as never,
              replace: true,
            }),
          onError: failed,
        },
      );
  };

  return (
    <ModalFrame onClose={close} label={t('managedForm.title')}>
      <Stack gap="md" maw={560} mx="auto" w="100%" data-testid="managed-form">
        <Title order={3}>{existing ? t('managedForm.editTitle') : t('managedForm.title')}</Title>
        <TextInput
          label={t('profile:editProfile.fields.firstName')}
          value={values.firstName}
          error={errors.firstName}
          onChange={(event) => change('firstName', event.currentTarget.value)}
          data-testid="managed-firstName"
        />
        <TextInput
          label={t('profile:editProfile.fields.lastName')}
          value={values.lastName}
          error={errors.lastName}
          onChange={(event) => change('lastName', event.currentTarget.value)}
          data-testid="managed-lastName"
        />
        <TextInput
          label={t('profile:editProfile.fields.birthday')}
          type="date"
          value={values.birthday}
          error={errors.birthday}
          onChange={(event) => change('birthday', event.currentTarget.value)}
          data-testid="managed-birthday"
        />
        <Select
          label={t('profile:editProfile.fields.gender')}
          data={[
            { value: 'male', label: t('common:labels.male') },
            { value: 'female', label: t('common:labels.female') },
          ]}
          value={values.gender || null}
          onChange={(value) => change('gender', value ?? '')}
          clearable
        />
        <Select
          label={t('users.beltFilter')}
          data={BELT_COLORS.map(({ code }) => ({ value: code, label: beltLabel(code) }))}
          value={values.beltColor || null}
          onChange={(value) => change('beltColor', value ?? '')}
          searchable
          clearable
        />
        <Select
          label={t('managedForm.role')}
          data={[
            { value: 'Student', label: t('common:userItem.roles.student') },
            { value: 'Professor', label: t('common:userItem.roles.professor') },
          ]}
          value={values.role}
          onChange={(value) => change('role', value === 'Professor' ? 'Professor' : 'Student')}
        />
        <Button onClick={save} loading={create.isPending || update.isPending} data-testid="managed-save">
          {t('common:buttons.save')}
        </Button>
      </Stack>
    </ModalFrame>
  );
}

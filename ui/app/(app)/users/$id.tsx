import { Center, Loader, Paper, Stack, Text, Title } from '@mantine/core';
import { useQuery } from '@tanstack/react-query';
import { createFileRoute, useRouter } from '@tanstack/react-router';
import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { memberKeys } from '@/hooks/members/keys';
import { useBeltLabel } from '@/hooks/grades/useGrades';
import { showAlert } from '@/lib/alerts';
import { getWeightCategoryLabel } from '@/constants/weightCategories';
import { ApiError } from '@/services/apiError';
import { usersApi } from '@/services/usersApi';
import { useIsAdmin } from '@/stores/profileRoles';
import { useActiveAcademyId, useUserId } from '@/stores/profileStore';

export const Route = createFileRoute('/(app)/users/$id')({
  component: SimpleProfileScreen,
});

/** A member's short card; only for members of the viewer's academy (or the viewer, or an administrator). */
function SimpleProfileScreen() {
  const { t } = useTranslation(['profile', 'common']);
  const router = useRouter();
  const { id } = Route.useParams();
  const userId = Number(id);
  const viewerId = useUserId();
  const academyId = useActiveAcademyId();
  const isAdmin = useIsAdmin();
  const beltLabel = useBeltLabel();
  const profile = useQuery({
    queryKey: memberKeys.profileDetail(userId),
    queryFn: () => usersApi.getUserById(userId),
    enabled: Number.isInteger(userId) && userId > 0,
  });
  const user = profile.data;
  // The service answers "not found" for anyone the viewer may not see, so as not to tell who exists.
  const refused =
    profile.error instanceof ApiError && (profile.error.status === 403 || profile.error.status === 404);
  const denied =
    refused ||
    (!!user &&
      user.id !== viewerId &&
      !isAdmin &&
      !user.user_roles.some((entry) => entry.academy_id === academyId));

  useEffect(() => {
    if (!denied) return;
    showAlert({
      title: t('userDetail.accessDenied.title'),
      message: t('userDetail.accessDenied.message'),
      buttons: [{ text: t('common:buttons.ok'), onPress: () => router.history.back() }],
    });
  }, [denied, router, t]);

  if (profile.isLoading)
    return (
      <Center p="xl">
        <Stack align="center">
          <Loader />
          <Text c="dimmed">{t('userDetail.loading')}</Text>
        </Stack>
      </Center>
    );
  if (denied)
    return (
      <Center p="xl" data-testid="access-denied">
        <Stack align="center" gap={4}>
          <Text fw={600}>{t('userDetail.accessDenied.title')}</Text>
          <Text c="dimmed">{t('userDetail.accessDenied.message')}</Text>
        </Stack>
      </Center>
    );
  if (profile.isError)
    return (
      <Center p="xl">
        <Stack align="center">
          <Text fw={600}>{t('userDetail.error')}</Text>
          <Text c="dimmed">{profile.error.message}</Text>
        </Stack>
      </Center>
    );
  if (!user)
    return (
      <Center p="xl">
        <Text>{t('userDetail.notFound')}</Text>
      </Center>
    );
  const missing = t('userDetail.notProvided');
  const entry = user.user_roles.find((role) => role.academy_id === academyId);
  const rows: [string, string][] = [
    [
      t('userDetail.fields.role'),
      entry ? t(`common:userItem.roles.${entry.role}`, { defaultValue: entry.role }) : missing,
    ],
    [t('userDetail.fields.belt'), user.beltColor ? beltLabel(user.beltColor) : missing],
    [
      t('userDetail.fields.weightCategory'),
      user.weightCategory ? getWeightCategoryLabel(user.weightCategory) : missing,
    ],
    [t('userDetail.fields.birthday'), user.birthday ? user.birthday.slice(0, 10) : missing],
    [t('userDetail.fields.country'), user.country || missing],
    [t('userDetail.fields.academy'), user.academy?.name ?? missing],
  ];
  return (
    <Stack gap="md" p="md" maw={560} mx="auto" w="100%" data-testid="simple-profile">
      <Title order={2}>{`${user.firstName} ${user.lastName}`}</Title>
      <Paper withBorder p="md" radius="md">
        <Stack gap="xs">
          {rows.map(([label, value]) => (
            <Stack key={label} gap={0}>
              <Text size="xs" c="dimmed">
                {label}
              </Text>
              <Text>{value}</Text>
            </Stack>
          ))}
        </Stack>
      </Paper>
    </Stack>
  );
}

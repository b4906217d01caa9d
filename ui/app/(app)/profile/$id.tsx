import { Avatar, Badge, Button, Center, Group, Loader, Paper, Stack, Text, Title } from '@mantine/core';
import { createFileRoute, useRouter } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';
import { TrainingStatistics } from '@/components/attendance/TrainingStatistics';
import { ManagedMemberPhoto } from '@/components/members/ManagedMemberPhoto';
import { membershipIn, statusKey } from '@/components/members/MemberRow';
import { profileActions } from '@/components/members/profileActions';
import { smsLinkFor, whatsappLinkFor } from '@/components/members/contactLinks';
import { WithConditionBadge } from '@/components/sportRecords/ConditionBadge';
import { SportRecordRows } from '@/components/sportRecords/SportRecordRows';
import { useBeltLabel } from '@/hooks/grades/useGrades';
import { useUserCondition } from '@/hooks/sportRecords/useSportRecords';
import { useDeleteManagedUser } from '@/hooks/members/useManagedMembers';
import { useMember } from '@/hooks/members/useMember';
import {
  useDemoteToStudent,
  useExcludeUser,
  usePromoteToProfessor,
} from '@/hooks/members/useMembershipMutations';
import { isApiError } from '@/services/apiError';
import { showAlert } from '@/lib/alerts';
import { mailLinkFor, openLink, phoneLinkFor } from '@/lib/externalLinks';
import { useIsAcademyManager, useIsAcademyOwner } from '@/stores/profileRoles';
import { useActiveAcademyId } from '@/stores/profileStore';

interface ProfileSearch {
  layout?: 'owner';
}

export const Route = createFileRoute('/(app)/profile/$id')({
  validateSearch: (search: Record<string, unknown>): ProfileSearch =>
    search.layout === 'owner' ? { layout: 'owner' } : {},
  component: MemberProfile,
});

/** A member as the people who run his academy see him, opened from any list. */
function MemberProfile() {
  const { t } = useTranslation(['profile', 'common', 'classes']);
  const { id } = Route.useParams();
  const userId = Number(id);
  const member = useMember(Number.isInteger(userId) && userId > 0 ? userId : null);
  const condition = useUserCondition(Number.isInteger(userId) && userId > 0 ? userId : null);
  const academyId = useActiveAcademyId();
  const isOwner = useIsAcademyOwner();
  const isManager = useIsAcademyManager();
  const beltLabel = useBeltLabel();
  const router = useRouter();
  const removeManaged = useDeleteManagedUser();
  const exclude = useExcludeUser();
  const promote = usePromoteToProfessor();
  const demote = useDemoteToStudent();

  if (member.isLoading)
    return (
      <Center p="xl">
        <Loader />
      </Center>
    );
  const user = member.data;
  if (!user)
    return (
      <Center p="xl">
        <Stack align="center" gap={4}>
          <Title order={3}>{t('userProfile.notFound.title')}</Title>
          <Text c="dimmed">{t('userProfile.notFound.message')}</Text>
        </Stack>
      </Center>
    );

  const entry = membershipIn(user, academyId);
  const managedHere = isOwner && academyId !== null && entry?.status === 'owner_managed';
  const shortName = `${user.firstName} ${user.lastName?.[0] ?? ''}.`.trim();

  // Two confirmations; the second waits for the first to close.
  const deleteManaged = () => {
    const base = 'userProfile.alerts.deleteManagedUser';
    const name = `${user.firstName} ${user.lastName}`;
    showAlert({
      title: t(`${base}.title`),
      message: t(`${base}.message`, { name }),
      buttons: [
        { text: t('common:buttons.cancel'), style: 'cancel' },
        {
          text: t(`${base}.continue`),
          style: 'destructive',
          onPress: () =>
            setTimeout(() =>
              showAlert({
                title: t(`${base}.confirmTitle`),
                message: t(`${base}.confirmMessage`, { name }),
                buttons: [
                  { text: t(`${base}.confirmCancel`), style: 'cancel' },
                  {
                    text: t(`${base}.confirmDelete`),
                    style: 'destructive',
                    onPress: () =>
                      removeManaged.mutate(
                        { academyId: academyId!, userId: user.id },
                        {
                          onSuccess: () => void router.navigate({ to: '/owner/users' as '/', replace: true }),
                          onError: () =>
                            showAlert({ title: t(`${base}.errorTitle`), message: t(`${base}.errorMessage`) }),
                        },
                      ),
                  },
                ],
              }),
            ),
        },
      ],
    });
  };
  // Two confirmations, then back to the roster the member has left.
  const excludeMember = () => {
    const base = 'userProfile.alerts.excludeUser';
    const name = `${user.firstName} ${user.lastName}`;
    showAlert({
      title: t(`${base}.title`),
      message: t(`${base}.message`, { firstName: user.firstName, lastName: user.lastName }),
      buttons: [
        { text: t('common:buttons.cancel'), style: 'cancel' },
        {
          text: t(`${base}.continue`),
          style: 'destructive',
          onPress: () =>
            setTimeout(() =>
              showAlert({
                title: t(`${base}.confirmTitle`),
                message: t(`${base}.confirmMessage`, { name }),
                buttons: [
                  { text: t(`${base}.confirmCancel`), style: 'cancel' },
                  {
                    text: t(`${base}.confirmExclude`),
                    style: 'destructive',
                    onPress: () =>
                      exclude.mutate(user.id, {
                        onSuccess: () =>
                          showAlert({
                            title: t('common:success.title'),
                            message: t(`${base}.successMessage`, { name }),
                            buttons: [
                              {
                                text: t('common:buttons.ok'),
                                onPress: () =>
                                  void router.navigate({ to: '/owner/users' as '/', replace: true }),
                              },
                            ],
                          }),
                        onError: () =>
                          showAlert({ title: t('common:errors.title'), message: t(`${base}.errorMessage`) }),
                      }),
                  },
                ],
              }),
            ),
        },
      ],
    });
  };

  const changeRole = (to: 'professor' | 'student') => {
    const base = 'userProfile.alerts.changeRole';
    const name = `${user.firstName} ${user.lastName}`;
    const change = to === 'professor' ? promote : demote;
    showAlert({
      title: t(`${base}.${to}.title`),
      message: t(`${base}.${to}.message`, { name }),
      buttons: [
        { text: t('common:buttons.cancel'), style: 'cancel' },
        {
          text: t(`${base}.confirm`),
          onPress: () =>
            change.mutate(user.id, {
              onError: (error) =>
                showAlert({
                  title: t('common:errors.title'),
                  message: (isApiError(error) && error.message) || t(`${base}.errorMessage`),
                }),
            }),
        },
      ],
    });
  };

  const actions = profileActions(user, academyId, isOwner);
  const fullName =
    isOwner || isManager
      ? `${user.firstName} ${user.lastName}`
      : `${user.firstName} ${user.lastName?.[0] ?? ''}.`;
  const phone = user.phoneNumber ?? '';
  const links = [
    isManager && phone ? { key: 'whatsapp', url: whatsappLinkFor(phone) } : null,
    isManager && phone ? { key: 'sms', url: smsLinkFor(phone) } : null,
    isOwner && phone ? { key: 'call', url: phoneLinkFor(phone) } : null,
    isOwner && user.email ? { key: 'email', url: mailLinkFor(user.email) } : null,
  ].filter((link): link is { key: string; url: string } => Boolean(link?.url));

  return (
    <Stack p="lg" gap="md" maw={760} mx="auto" w="100%" data-testid="member-profile">
      <Group wrap="nowrap">
        {managedHere ? (
          <ManagedMemberPhoto academyId={academyId} user={user} />
        ) : (
          <WithConditionBadge condition={condition.data?.condition} size="overlay-medium">
            <Avatar src={user.profilePictureUrl ?? undefined} size={72} radius="xl">
              {`${user.firstName?.[0] ?? ''}${user.lastName?.[0] ?? ''}`}
            </Avatar>
          </WithConditionBadge>
        )}
        <Stack gap={4}>
          <Title order={2}>{fullName}</Title>
          <Group gap={6}>
            {user.beltColor && (
              <Badge variant="light">{t('userProfile.beltBadge', { belt: beltLabel(user.beltColor) })}</Badge>
            )}
            {entry && (
              <Badge variant="outline" data-testid="member-status">
                {t(`common:userItem.status.${statusKey(entry.status)}`)}
              </Badge>
            )}
          </Group>
        </Stack>
      </Group>
      {links.length > 0 && (
        <Group gap="xs">
          {links.map((link) => (
            <Button key={link.key} variant="light" size="xs" onClick={() => openLink(link.url)}>
              {t(`userProfile.contactButtons.${link.key}`)}
            </Button>
          ))}
        </Group>
      )}
      {isManager && (
        <Group>
          <Button
            variant="light"
            size="xs"
            onClick={() =>
              void router.navigate({
                to: '/user-classes/$userId',
                params: { userId: String(user.id) },
              } as never)
            }
            data-testid="member-classes"
          >
            {t('classes:userClasses.open')}
          </Button>
        </Group>
      )}
      <SportRecordRows
        userId={user.id}
        condition={condition.data?.condition}
        conditionDescription={condition.data?.description}
      />
      <TrainingStatistics userId={user.id} />
      {managedHere && (
        <Paper withBorder p="md" radius="md" data-testid="managed-card">
          <Text fw={600}>{t('userProfile.managedAccount.title')}</Text>
          <Text size="sm" c="dimmed" mb="sm">
            {t('userProfile.managedAccount.description')}
          </Text>
          <Group gap="xs">
            <Button
              variant="light"
              onClick={() =>
                void router.navigate({
                  to: '/user-form' as '/',
                  search: {
                    userId: user.id,
                    isManaged: true,
                    hideAcademySelection: true,
                    defaultAcademyId: academyId,
                  } as never,
                })
              }
              data-testid="managed-edit"
            >
              {t('userProfile.managedAccount.editProfile')}
            </Button>
            <Button
              variant="light"
              onClick={() =>
                void router.navigate({
                  to: '/transfer-account-modal' as '/',
                  search: { userId: user.id, academyId, userName: shortName } as never,
                })
              }
              data-testid="managed-transfer"
            >
              {t('userProfile.managedAccount.transfer')}
            </Button>
            <Button color="red" variant="outline" onClick={excludeMember} data-testid="managed-exclude">
              {t('userProfile.managedAccount.exclude')}
            </Button>
            <Button color="red" variant="outline" onClick={deleteManaged} data-testid="managed-delete">
              {t('userProfile.managedAccount.delete')}
            </Button>
          </Group>
        </Paper>
      )}
      {!managedHere && actions.exclude && (
        <Paper withBorder p="md" radius="md" data-testid="member-actions">
          <Text fw={600} mb="sm">
            {t('userProfile.actions.title')}
          </Text>
          <Group gap="xs">
            {actions.promote && (
              <Button variant="light" onClick={() => changeRole('professor')} data-testid="member-promote">
                {t('userProfile.actions.promote')}
              </Button>
            )}
            {actions.demote && (
              <Button variant="light" onClick={() => changeRole('student')} data-testid="member-demote">
                {t('userProfile.actions.demote')}
              </Button>
            )}
            <Button color="red" variant="outline" onClick={excludeMember} data-testid="member-exclude">
              {t('userProfile.actions.exclude')}
            </Button>
          </Group>
        </Paper>
      )}
    </Stack>
  );
}

import {
  ActionIcon,
  Avatar,
  Badge,
  Button,
  Center,
  Group,
  Loader,
  Paper,
  Stack,
  Text,
  Title,
} from '@mantine/core';
import { createFileRoute, useRouter } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { useModalSearch } from '@/components/classes/useModalSearch';
import { positiveId, queryText } from '@/components/course/searchIds';
import { Icon } from '@/components/Icon';
import { useAutoEnrollStudents } from '@/hooks/classes/useClassQueries';
import { useRemoveAutoEnrollStudent } from '@/hooks/classes/useClassMutations';
import { showAlert } from '@/lib/alerts';
import { toast } from '@/lib/toast';
import type { AutoEnrollStudent } from '@/services/classTypes';
import { useActiveAcademyId } from '@/stores/profileStore';

interface AutoEnrollSearch {
  ruleId?: number;
  academyId?: number;
  ruleTitle?: string;
  maxCapacity?: number;
}

const readAutoEnrollSearch = (search: Record<string, unknown>): AutoEnrollSearch => ({
  ruleId: positiveId(search.ruleId),
  academyId: positiveId(search.academyId),
  ruleTitle: queryText(search.ruleTitle),
  maxCapacity: positiveId(search.maxCapacity),
});

export const Route = createFileRoute('/auto-enroll')({
  staticData: { modal: true },
  validateSearch: readAutoEnrollSearch,
  component: AutoEnrollScreen,
});

const nameOf = (student: AutoEnrollStudent) => `${student.firstName ?? ''} ${student.lastName ?? ''}`.trim();

/** The members enrolled into every new class of a rule. */
function AutoEnrollScreen() {
  const { t } = useTranslation(['classes', 'common']);
  const router = useRouter();
  const search = useModalSearch(readAutoEnrollSearch);
  const close = useCloseModal('/owner/classes');
  const activeAcademyId = useActiveAcademyId();
  const academyId = search.academyId ?? activeAcademyId;
  const list = useAutoEnrollStudents(academyId, search.ruleId);
  const remove = useRemoveAutoEnrollStudent(academyId);
  const students = [...(list.data ?? [])].sort(
    (a, b) =>
      (a.firstName ?? '').localeCompare(b.firstName ?? '') ||
      (a.lastName ?? '').localeCompare(b.lastName ?? ''),
  );
  const title = t('autoEnroll.title', { title: search.ruleTitle ?? '' });

  const askRemove = (student: AutoEnrollStudent) => {
    const ruleId = search.ruleId;
    if (ruleId === undefined) return;
    showAlert({
      title: t('autoEnroll.removeTitle'),
      message: t('autoEnroll.removeConfirm', { name: nameOf(student) }),
      buttons: [
        { text: t('common:buttons.cancel'), style: 'cancel' },
        {
          text: t('autoEnroll.remove'),
          style: 'destructive',
          onPress: () =>
            remove.mutate(
              { ruleId, userId: student.id },
              {
                onSuccess: () => toast.success(t('autoEnroll.toast.removed', { name: nameOf(student) })),
                onError: (error) => toast.error(t('autoEnroll.toast.removeFailed'), error.message),
              },
            ),
        },
      ],
    });
  };

  const openSelection = () =>
    void router.navigate({
      to: '/auto-enroll-select',
      search: {
        ruleId: search.ruleId,
        academyId: academyId ?? undefined,
        enrolledIds: students.map((student) => student.id).join(','),
        maxCapacity: search.maxCapacity,
      },
    } as never);

  let body;
  if (search.ruleId === undefined) body = <Text c="red">{t('courseModal.errors.invalidParams')}</Text>;
  else if (list.isPending)
    body = (
      <Center py="lg">
        <Loader size="sm" />
      </Center>
    );
  else if (list.isError) body = <Text c="red">{list.error.message}</Text>;
  else
    body = (
      <Stack gap="xs">
        <Text size="sm" c="dimmed" data-testid="auto-enroll-count">
          {search.maxCapacity
            ? t('autoEnroll.enrolledCountWithMax', { count: students.length, max: search.maxCapacity })
            : t('autoEnroll.enrolledCount', { count: students.length })}
        </Text>
        {students.length === 0 && (
          <Stack gap={2} align="center" py="md">
            <Text fw={600}>{t('autoEnroll.empty.title')}</Text>
            <Text size="sm" c="dimmed">
              {t('autoEnroll.empty.message')}
            </Text>
          </Stack>
        )}
        {students.map((student) => (
          <Paper key={student.id} withBorder p="sm" radius="md" data-testid={`auto-enrolled-${student.id}`}>
            <Group justify="space-between" wrap="nowrap">
              <Group gap="sm" wrap="nowrap">
                <Avatar src={student.profilePictureUrl} name={nameOf(student)} />
                <Stack gap={0}>
                  <Text fw={500}>{nameOf(student)}</Text>
                  {typeof student.role === 'string' && (
                    <Text size="xs" c="dimmed">
                      {t(`common:userItem.roles.${student.role}`, { defaultValue: student.role })}
                    </Text>
                  )}
                </Stack>
                {student.isManaged === true && (
                  <Badge size="xs" variant="light" color="grape">
                    {t('enrollSelect.badges.managed')}
                  </Badge>
                )}
              </Group>
              <ActionIcon
                variant="subtle"
                color="red"
                aria-label={t('autoEnroll.remove')}
                onClick={() => askRemove(student)}
              >
                <Icon name="person_remove" size={20} />
              </ActionIcon>
            </Group>
          </Paper>
        ))}
      </Stack>
    );

  return (
    <ModalFrame onClose={close} label={title}>
      <Stack gap="md" data-testid="auto-enroll">
        <Title order={3}>{title}</Title>
        {body}
        {search.ruleId !== undefined && (
          <Button
            onClick={openSelection}
            leftSection={<Icon name="group_add" size={18} />}
            data-testid="auto-enroll-manage"
          >
            {t('autoEnroll.manageButton')}
          </Button>
        )}
      </Stack>
    </ModalFrame>
  );
}

import {
  Alert,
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
import { format } from 'date-fns';
import { useTranslation } from 'react-i18next';
import { Icon } from '@/components/Icon';
import { useCancelClass, useReactivateClass } from '@/hooks/classes/useClassMutations';
import { useClassById, useRecurrenceRules } from '@/hooks/classes/useClassQueries';
import { useResponsiveLayout } from '@/hooks/navigation/useResponsiveLayout';
import { showAlert } from '@/lib/alerts';
import { toast } from '@/lib/toast';
import type { Class, ClassStudent, RecurrenceRule } from '@/services/classTypes';
import { useActiveAcademyId } from '@/stores/profileStore';
import { getLanguageDateLocale } from '@/utils/dateLocale';
import { formatLocaleTime } from '@/utils/dateFormat';
import { correctClassTimeForDST } from '@/utils/recurrence/merge';
import { DEFAULT_RULE_DURATION_MIN } from '@/utils/recurrence/texts';

export const Route = createFileRoute('/(app)/owner/classes/$id/')({
  staticData: { title: 'ownerClasses' },
  component: OwnerClassDetailScreen,
});

/** The class's date at its rule's wall-clock time, unless it was moved elsewhere. */
function shownDate(cls: Class, rule: RecurrenceRule | null): Date | null {
  const moved = cls.status === 'moved' || Boolean(cls.actual_date);
  const raw = cls.actual_date ?? cls.original_date ?? cls.start_time;
  if (!raw) return null;
  const value = rule && !moved ? correctClassTimeForDST(raw, rule) : raw;
  const date = new Date(value);
  return Number.isNaN(date.getTime()) ? null : date;
}

const studentName = (student: ClassStudent) =>
  `${student.firstName ?? student.first_name ?? ''} ${student.lastName ?? student.last_name ?? ''}`.trim();

function OwnerClassDetailScreen() {
  const { t, i18n } = useTranslation(['owner', 'common']);
  const { id } = Route.useParams();
  const router = useRouter();
  const { isMobile } = useResponsiveLayout();
  const academyId = useActiveAcademyId();
  const classId = Number(id);
  const query = useClassById(Number.isInteger(classId) ? classId : null, academyId);
  const rules = useRecurrenceRules(academyId);
  const cancel = useCancelClass(academyId);
  const reactivate = useReactivateClass(academyId);
  const locale = getLanguageDateLocale(i18n.language);

  if (query.isPending)
    return (
      <Center py="xl">
        <Loader />
      </Center>
    );
  const cls = query.data;
  if (query.isError || !cls)
    return (
      <Center py="xl">
        <Text c="red">{t('classDetail.error.notFound')}</Text>
      </Center>
    );
  const rule = rules.data?.find((entry) => entry.id === cls.recurrence_rule_id) ?? null;
  const start = shownDate(cls, rule);
  if (!start)
    return (
      <Center py="xl">
        <Text c="red">{t('classDetail.error.invalidDate')}</Text>
      </Center>
    );
  const duration = cls.duration_min ?? DEFAULT_RULE_DURATION_MIN;
  const end = new Date(start.getTime() + duration * 60_000);
  const professor = cls.professors?.[0] ?? cls.professor;
  const canceled = cls.status === 'canceled';

  const done = (message: string) => {
    toast.success(message);
    router.history.back();
  };
  const fail = (error: Error) => toast.error(t('common:errors.title'), error.message);
  const askCancel = () =>
    showAlert({
      title: t('classDetail.cancel.title'),
      message: t('classDetail.cancel.message'),
      buttons: [
        { text: t('common:buttons.cancel'), style: 'cancel' },
        {
          text: t('classDetail.cancel.confirm'),
          style: 'destructive',
          onPress: () =>
            cancel.mutate(
              { classId: cls.id, reason: t('classDetail.cancel.reason') },
              { onSuccess: () => done(t('classDetail.cancel.success')), onError: fail },
            ),
        },
      ],
    });
  const doReactivate = () =>
    reactivate.mutate(
      { classId: cls.id },
      { onSuccess: () => done(t('classDetail.reactivate.success')), onError: fail },
    );

  return (
    <Stack gap="md" p={isMobile ? 'sm' : 'lg'} maw={860} mx="auto" w="100%" data-testid="owner-class-detail">
      {canceled && (
        <Alert color="red" icon={<Icon name="event_busy" size={20} />} data-testid="class-canceled-banner">
          {t('classDetail.status.canceled')}
        </Alert>
      )}
      {cls.status === 'moved' && (
        <Alert color="orange" icon={<Icon name="update" size={20} />} data-testid="class-moved-banner">
          {t('classDetail.status.moved')}
        </Alert>
      )}
      <Title order={2}>{cls.title}</Title>
      <Stack gap={2}>
        <Text tt="capitalize" data-testid="class-detail-date">
          {format(start, 'EEEE d MMMM yyyy', { locale })}
        </Text>
        <Text c="dimmed">
          {t('classDetail.timeRange', {
            start: formatLocaleTime(start),
            end: formatLocaleTime(end),
            duration,
          })}
        </Text>
      </Stack>
      {cls.description && <Text>{cls.description}</Text>}
      {professor && (
        <Group gap="xs">
          <Avatar src={professor.profilePictureUrl} size="sm" />
          <Text size="sm">
            {t('classDetail.professor')}:{' '}
            {professor.name || `${professor.firstName ?? ''} ${professor.lastName ?? ''}`.trim()}
          </Text>
        </Group>
      )}
      <Paper withBorder p="md" radius="md">
        <Text fw={600} mb="xs">
          {t('classDetail.students', { count: cls.students?.length ?? 0 })}
        </Text>
        {(cls.students ?? []).length === 0 ? (
          <Text size="sm" c="dimmed">
            {t('classDetail.noStudents')}
          </Text>
        ) : (
          <Stack gap={6}>
            {(cls.students ?? []).map((student) => (
              <Group key={student.id} gap="xs">
                <Avatar src={student.profilePictureUrl} size="sm" name={studentName(student)} />
                <Text size="sm">{studentName(student)}</Text>
                {student.belt_color && (
                  <Badge size="xs" variant="outline">
                    {student.belt_color}
                  </Badge>
                )}
                {student.condition && (
                  <Badge size="xs" color="orange">
                    {student.condition}
                  </Badge>
                )}
              </Group>
            ))}
          </Stack>
        )}
      </Paper>
      {(cls.videos ?? []).length > 0 && (
        <Stack gap={4}>
          <Text fw={600}>{t('classDetail.videos')}</Text>
          {(cls.videos ?? []).map((video) => (
            <Text key={video.id} size="sm" component="a" href={video.url} target="_blank" rel="noreferrer">
              {video.title || video.url}
            </Text>
          ))}
        </Stack>
      )}
      <Group>
        <Button
          variant="default"
          leftSection={<Icon name="edit" size={18} />}
          onClick={() =>
            void router.navigate({ to: '/owner/classes/$id/edit', params: { id: String(cls.id) } })
          }
          data-testid="class-edit"
        >
          {t('classDetail.buttons.edit')}
        </Button>
        {canceled ? (
          <Button
            color="green"
            onClick={doReactivate}
            loading={reactivate.isPending}
            data-testid="class-reactivate"
          >
            {t('classDetail.buttons.reactivate')}
          </Button>
        ) : (
          <Button
            color="red"
            variant="light"
            onClick={askCancel}
            loading={cancel.isPending}
            data-testid="class-cancel"
          >
            {t('classDetail.buttons.cancel')}
          </Button>
        )}
      </Group>
    </Stack>
  );
}

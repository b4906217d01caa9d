import {
  ActionIcon,
  Avatar,
  Badge,
  Button,
  Group,
  Indicator,
  Paper,
  Stack,
  Text,
  Title,
  Tooltip,
  UnstyledButton,
} from '@mantine/core';
import { useRouter } from '@tanstack/react-router';
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { calculateAttendanceStats, initialChoices } from '@/components/attendance/attendanceCounts';
import { orderedStudents, STUDENTS_SHOWN, type StudentRow } from '@/components/course/courseRules';
import type { CourseDisplay } from '@/hooks/course/useCourseData';
import { Icon } from '@/components/Icon';
import { mapsLinkFor, openLink } from '@/lib/externalLinks';
import type { AttendanceStatus } from '@/services/attendanceTypes';
import type { AssistantProfessor, Class } from '@/services/classTypes';
import { formatLocaleDateLong, formatLocaleTimeRange } from '@/utils/dateFormat';

export function CourseCard({
  title,
  action,
  children,
  testId,
}: {
  title: string;
  action?: ReactNode;
  children: ReactNode;
  testId: string;
}) {
  return (
    <Paper withBorder radius="md" p="md" data-testid={testId}>
      <Stack gap="sm">
        <Group justify="space-between" wrap="nowrap">
          <Title order={5}>{title}</Title>
          {action}
        </Group>
        {children}
      </Stack>
    </Paper>
  );
}

const personName = (
  person: { firstName?: string | null; lastName?: string | null; name?: string | null } | null | undefined,
) => (person ? (person.name ?? `${person.firstName ?? ''} ${person.lastName ?? ''}`.trim()) : '');

export function CourseHero({
  display,
  cls,
  onChangeProfessor,
  onScrollTo,
}: {
  display: CourseDisplay;
  cls: Class | null;
  onChangeProfessor: (() => void) | null;
  onScrollTo(section: string): void;
}) {
  const { t, i18n } = useTranslation('classes');
  const professor = personName(cls?.professor) || t('display.noProfessor');
  const materials = cls?.materials?.length ?? cls?.materials_count ?? 0;
  const videos = cls?.videos?.length ?? 0;
  return (
    <Paper radius="md" p="lg" bg="var(--mantine-primary-color-light)" data-testid="course-hero">
      <Stack gap="xs">
        <Group gap="xs">
          {cls?.status === 'canceled' && <Badge color="red">{t('classItem.status.canceled')}</Badge>}
          {display.isMoved && <Badge color="orange">{t('classItem.changeBadges.scheduleChange')}</Badge>}
        </Group>
        <Title order={2} data-testid="course-title">
          {display.title || t('courseData.defaultTitle')}
        </Title>
        {display.start && (
          <Text fw={500}>
            {formatLocaleDateLong(display.start, i18n.language)} ·{' '}
            {formatLocaleTimeRange(display.start, display.end)}
            {!cls && display.minutes ? ` (${display.minutes} min)` : ''}
          </Text>
        )}
        <Group gap="xs">
          <Icon name="person" size={18} />
          {onChangeProfessor ? (
            <UnstyledButton onClick={onChangeProfessor} data-testid="course-professor">
              <Text td="underline">{professor}</Text>
            </UnstyledButton>
          ) : (
            <Text data-testid="course-professor">{professor}</Text>
          )}
        </Group>
        {cls && (
          <Group gap="xs">
            <Button size="compact-sm" variant="white" onClick={() => onScrollTo('students')}>
              {t('courseModal.counters.students', { count: display.enrolledCount })}
            </Button>
            <Button size="compact-sm" variant="white" onClick={() => onScrollTo('materials')}>
              {t('courseModal.counters.materials', { count: materials })}
            </Button>
            <Button size="compact-sm" variant="white" onClick={() => onScrollTo('materials')}>
              {t('courseModal.counters.videos', { count: videos })}
            </Button>
          </Group>
        )}
      </Stack>
    </Paper>
  );
}

export function CourseDescription({ cls, display }: { cls: Class | null; display: CourseDisplay }) {
  const { t } = useTranslation('classes');
  const bring = cls?.required_materials ?? [];
  if (!display.description && bring.length === 0) return null;
  return (
    <CourseCard title={t('courseModal.description.title')} testId="course-description">
      {display.description && <Text style={{ whiteSpace: 'pre-wrap' }}>{display.description}</Text>}
      {bring.length > 0 && (
        <Stack gap={4}>
          <Text fw={600} size="sm">
            {t('courseModal.description.toBring')}
          </Text>
          <Group gap="xs">
            {bring.map((thing) => (
              <Badge key={thing} variant="light">
                {thing}
              </Badge>
            ))}
          </Group>
        </Stack>
      )}
    </CourseCard>
  );
}

export function CourseLocation({ display }: { display: CourseDisplay }) {
  const { t } = useTranslation('classes');
  if (!display.address) return null;
  const link = mapsLinkFor(display.address);
  return (
    <CourseCard
      title={t('courseModal.location.title')}
      testId="course-location"
      action={
        link && (
          <Button
            size="compact-sm"
            variant="light"
            leftSection={<Icon name="directions" size={16} />}
            onClick={() => openLink(link)}
            data-testid="course-directions"
          >
            {t('courseModal.location.directions')}
          </Button>
        )
      }
    >
      <Group gap="xs">
        <Text>{display.address}</Text>
        {display.hasLocationChange && (
          <Badge color="orange">{t('classItem.changeBadges.locationChange')}</Badge>
        )}
      </Group>
    </CourseCard>
  );
}

const studentName = (student: StudentRow) =>
  `${student.first_name ?? student.firstName ?? ''} ${student.last_name ?? student.lastName ?? ''}`.trim();

const MARK_COLORS: Record<AttendanceStatus, string> = {
  attended: 'green',
  late: 'yellow',
  absent: 'red',
  excused: 'blue',
};

function AttendancePill({ color, label, count }: { color: string; label: string; count: number }) {
  return (
    <Badge color={color} variant="light" radius="sm">
      {`${label} ${count}`}
    </Badge>
  );
}

export function CourseStudents({
  cls,
  canManage,
  canMarkAttendance,
  onEnroll,
  onAttendance,
}: {
  cls: Class;
  canManage: boolean;
  canMarkAttendance: boolean;
  onEnroll(): void;
  onAttendance(): void;
}) {
  const { t } = useTranslation('classes');
  const router = useRouter();
  const students = orderedStudents(cls.students as StudentRow[] | null);
  const shown = students.slice(0, STUDENTS_SHOWN);
  const others = students.length - shown.length;
  const rows = (cls as { student_classes?: Parameters<typeof initialChoices>[0] }).student_classes;
  const marks = initialChoices(rows);
  const counts = calculateAttendanceStats(students, rows);
  return (
    <CourseCard
      title={t('courseModal.students.enrolled', { count: students.length })}
      testId="course-students"
      action={
        <Group gap="xs">
          {canMarkAttendance && students.length > 0 && (
            <Button size="compact-sm" variant="light" onClick={onAttendance} data-testid="course-attendance">
              {t('courseModal.students.attendance')}
            </Button>
          )}
          {canManage && (
            <Button size="compact-sm" onClick={onEnroll} data-testid="course-enroll-members">
              {t('courseModal.students.enroll')}
            </Button>
          )}
        </Group>
      }
    >
      {canMarkAttendance && students.length > 0 && (
        <Group gap={6} mb="sm" data-testid="course-attendance-counts">
          <AttendancePill color="green" label={t('attendanceModal.stats.present')} count={counts.present} />
          {counts.late > 0 && (
            <AttendancePill color="yellow" label={t('attendanceModal.stats.late')} count={counts.late} />
          )}
          <AttendancePill color="red" label={t('attendanceModal.stats.absent')} count={counts.absent} />
          {counts.excused > 0 && (
            <AttendancePill color="blue" label={t('attendanceModal.stats.excused')} count={counts.excused} />
          )}
          {counts.notMarked > 0 && (
            <AttendancePill
              color="gray"
              label={t('courseModal.students.notMarked')}
              count={counts.notMarked}
            />
          )}
        </Group>
      )}
      {students.length === 0 ? (
        <Text c="dimmed">{t('courseModal.students.empty')}</Text>
      ) : (
        <Group gap="sm">
          {shown.map((student) => (
            <Tooltip key={student.id} label={studentName(student)}>
              <UnstyledButton
                onClick={() =>
                  void router.navigate({ to: '/profile/$id', params: { id: String(student.id) } } as never)
                }
                data-testid={`course-student-${student.id}`}
              >
                <Stack gap={2} align="center" w={64}>
                  <Indicator
                    disabled={!marks.has(student.id)}
                    color={MARK_COLORS[marks.get(student.id) ?? 'attended']}
                    size={12}
                    offset={4}
                    withBorder
                    data-mark={marks.get(student.id) ?? ''}
                  >
                    <Avatar src={student.profilePictureUrl} name={studentName(student)} />
                  </Indicator>
                  <Text size="xs" ta="center" lineClamp={1}>
                    {student.first_name ?? student.firstName}
                  </Text>
                </Stack>
              </UnstyledButton>
            </Tooltip>
          ))}
          {others > 0 && <Badge variant="light">{t('courseModal.students.others', { count: others })}</Badge>}
        </Group>
      )}
    </CourseCard>
  );
}

export function CourseAssistants({
  assistants,
  canManage,
  onManage,
  onRemove,
}: {
  assistants: readonly AssistantProfessor[];
  canManage: boolean;
  onManage(): void;
  onRemove(assistant: AssistantProfessor): void;
}) {
  const { t } = useTranslation('classes');
  if (!canManage && assistants.length === 0) return null;
  return (
    <CourseCard
      title={t('courseModal.assistants.title', { count: assistants.length })}
      testId="course-assistants"
      action={
        canManage && (
          <Button size="compact-sm" variant="light" onClick={onManage} data-testid="course-manage-assistants">
            {t('courseModal.assistants.manage')}
          </Button>
        )
      }
    >
      {assistants.length === 0 ? (
        <Text c="dimmed">{t('courseModal.assistants.empty')}</Text>
      ) : (
        <Stack gap="xs">
          {assistants.map((assistant) => (
            <Group key={assistant.userId ?? assistant.id} justify="space-between" wrap="nowrap">
              <Group gap="xs" wrap="nowrap">
                <Avatar size="sm" src={assistant.profilePictureUrl} name={personName(assistant)} />
                <Text>{personName(assistant)}</Text>
              </Group>
              {canManage && (
                <ActionIcon
                  variant="subtle"
                  color="red"
                  aria-label={t('courseModal.assistants.remove')}
                  onClick={() => onRemove(assistant)}
                >
                  <Icon name="close" size={18} />
                </ActionIcon>
              )}
            </Group>
          ))}
        </Stack>
      )}
    </CourseCard>
  );
}

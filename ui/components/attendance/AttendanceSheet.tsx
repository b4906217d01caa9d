import {
  Avatar,
  Badge,
  Button,
  Center,
  Group,
  Loader,
  Paper,
  SimpleGrid,
  Stack,
  Text,
  TextInput,
  Title,
  UnstyledButton,
} from '@mantine/core';
import { useNavigate } from '@tanstack/react-router';
import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { initialChoices, sortStudents, studentName } from '@/components/attendance/attendanceCounts';
import { useBulkMarkAttendance } from '@/hooks/attendance/useAttendanceMutations';
import { useAcademyUsers } from '@/hooks/members/useAcademyUsers';
import { useClassById } from '@/hooks/classes/useClassQueries';
import { showAlert } from '@/lib/alerts';
import { toast } from '@/lib/toast';
import { ATTENDANCE_STATUSES, type AttendanceStatus } from '@/services/attendanceTypes';
import type { Class, ClassStudent } from '@/services/classTypes';

export const STATUS_COLOR: Record<AttendanceStatus, string> = {
  attended: 'green',
  late: 'yellow',
  absent: 'red',
  excused: 'blue',
};

const STATUS_LABEL: Record<AttendanceStatus, string> = {
  attended: 'attendanceModal.status.present',
  late: 'attendanceModal.status.late',
  absent: 'attendanceModal.status.absent',
  excused: 'attendanceModal.status.excused',
};

const CLOSE_AFTER_SAVE_MS = 1000;

type ClassWithRows = Class & {
  student_classes?: { user_id?: number; student?: { id: number } | null; status?: unknown }[];
};

/** Members still taking part: a cancelled enrolment is no longer on the sheet. */
function enrolled(cls: Class): ClassStudent[] {
  return (cls.students ?? []).filter(
    (student) => (student as { enrollment_status?: string }).enrollment_status !== 'canceled',
  );
}

export function AttendanceSheet({
  classId,
  academyId,
  onClose,
}: {
  classId: number | null;
  academyId: number | null;
  onClose(): void;
}) {
  const { t } = useTranslation('classes');
  const cls = useClassById(classId, academyId);

  if (cls.isPending && classId !== null)
    return (
      <Center p="xl">
        <Stack align="center">
          <Loader />
          <Text>{t('attendanceModal.loading')}</Text>
        </Stack>
      </Center>
    );
  if (!cls.data)
    return (
      <Stack align="center" p="xl">
        <Text c="red">{t('attendanceModal.errors.loadFailed')}</Text>
        <Button variant="default" onClick={onClose}>
          {t('attendanceModal.buttons.back')}
        </Button>
      </Stack>
    );
  return <Sheet key={cls.data.id} cls={cls.data as ClassWithRows} academyId={academyId} onClose={onClose} />;
}

const WALK_IN_SEARCH_MIN = 2;

function Sheet({
  cls,
  academyId,
  onClose,
}: {
  cls: ClassWithRows;
  academyId: number | null;
  onClose(): void;
}) {
  const { t } = useTranslation('classes');
  const navigate = useNavigate();
  const [choices, setChoices] = useState(() => initialChoices(cls.student_classes));
  const [search, setSearch] = useState('');
  // Members who came without booking: marking them records them on the class.
  const [walkIns, setWalkIns] = useState<ClassStudent[]>([]);
  const save = useBulkMarkAttendance(cls.id);
  const students = useMemo(() => sortStudents([...enrolled(cls), ...walkIns]), [cls, walkIns]);
  const query = search.trim();
  const others = useAcademyUsers(
    academyId,
    { q: query, limit: 5 },
    { enabled: query.length >= WALK_IN_SEARCH_MIN },
  );
  const listed = new Set(students.map((student) => student.id));
  const candidates =
    query.length >= WALK_IN_SEARCH_MIN
      ? (others.data?.data ?? []).filter((user) => !listed.has(user.id))
      : [];

  const needle = search.trim().toLocaleLowerCase();
  const shown = needle
    ? students.filter((student) => {
        const { first, last } = studentName(student);
        return `${first} ${last}`.toLocaleLowerCase().includes(needle);
      })
    : students;

  const counts = { attended: 0, late: 0, absent: 0, excused: 0 };
  for (const status of choices.values()) counts[status] += 1;

  const mark = (studentId: number, status: AttendanceStatus) =>
    setChoices((previous) => new Map(previous).set(studentId, status));

  const allPresent = () =>
    showAlert({
      title: t('attendanceModal.alerts.markAllTitle'),
      message: t('attendanceModal.alerts.markAllMessage'),
      buttons: [
        { text: t('common:buttons.cancel'), style: 'cancel' },
        {
          text: t('common:buttons.confirm'),
          onPress: () => setChoices(new Map(students.map((student) => [student.id, 'attended' as const]))),
        },
      ],
    });

  const submit = () => {
    if (choices.size === 0) {
      showAlert({
        title: t('attendanceModal.alerts.noAttendanceTitle'),
        message: t('attendanceModal.alerts.noAttendanceMessage'),
      });
      return;
    }
    const attendance = [...choices].map(([studentId, status]) => ({ studentId, status }));
    save.mutate(attendance, {
      onSuccess: () => {
        toast.success(t('attendanceModal.success.saved'));
        setTimeout(onClose, CLOSE_AFTER_SAVE_MS);
      },
      onError: (error) => toast.error(error.message || t('attendanceModal.errors.saveFailed')),
    });
  };

  const openQr = () =>
    void navigate({
      to: '/qr-attendance-display',
      search: { classId: cls.id, classTitle: cls.title || t('attendanceModal.defaultClassTitle') },
    });

  return (
    <Stack gap="md" data-testid="attendance-sheet">
      <Title order={3}>{cls.title}</Title>
      <SimpleGrid cols={5} spacing="xs">
        <Counter
          label={t('attendanceModal.stats.present')}
          value={counts.attended}
          color="green"
          id="present"
        />
        <Counter label={t('attendanceModal.stats.late')} value={counts.late} color="yellow" id="late" />
        <Counter label={t('attendanceModal.stats.absent')} value={counts.absent} color="red" id="absent" />
        <Counter
          label={t('attendanceModal.stats.excused')}
          value={counts.excused}
          color="blue"
          id="excused"
        />
        <Counter label={t('attendanceModal.stats.total')} value={students.length} id="total" />
      </SimpleGrid>
      <Group grow>
        <Button variant="light" color="green" onClick={allPresent} disabled={students.length === 0}>
          {t('attendanceModal.buttons.allPresent')}
        </Button>
        <Button variant="light" onClick={openQr} data-testid="attendance-open-qr">
          {t('attendanceModal.buttons.qrCode')}
        </Button>
      </Group>
      <Text fw={600}>{t('attendanceModal.students.title', { count: students.length })}</Text>
      {students.length === 0 ? (
        <Text c="dimmed">{t('attendanceModal.students.noStudents')}</Text>
      ) : (
        <>
          <TextInput
            placeholder={t('attendanceModal.students.search')}
            aria-label={t('attendanceModal.students.search')}
            value={search}
            onChange={(event) => setSearch(event.currentTarget.value)}
          />
          {candidates.length > 0 ? (
            <Paper withBorder p="xs" radius="md" data-testid="attendance-walk-ins">
              <Text size="sm" c="dimmed" mb={4}>
                {t('attendanceModal.students.notEnrolled')}
              </Text>
              {candidates.map((user) => (
                <Group key={user.id} justify="space-between" py={2}>
                  <Text size="sm">{`${user.firstName} ${user.lastName}`.trim()}</Text>
                  <Button
                    size="compact-xs"
                    variant="light"
                    data-testid={`attendance-add-${user.id}`}
                    onClick={() =>
                      setWalkIns((previous) => [
                        ...previous,
                        {
                          id: user.id,
                          firstName: user.firstName,
                          lastName: user.lastName,
                          profilePictureUrl: user.profilePictureUrl ?? null,
                        },
                      ])
                    }
                  >
                    {t('attendanceModal.buttons.addWalkIn')}
                  </Button>
                </Group>
              ))}
            </Paper>
          ) : null}
          <Stack gap="xs">
            {shown.map((student) => (
              <StudentRow
                key={student.id}
                student={student}
                status={choices.get(student.id)}
                onMark={(status) => mark(student.id, status)}
                onOpenProfile={() =>
                  void navigate({ to: '/profile/$id', params: { id: String(student.id) } })
                }
              />
            ))}
          </Stack>
        </>
      )}
      <Button
        onClick={submit}
        loading={save.isPending}
        disabled={choices.size === 0}
        data-testid="attendance-save"
      >
        {t('attendanceModal.buttons.save')}
      </Button>
    </Stack>
  );
}

function Counter({ label, value, color, id }: { label: string; value: number; color?: string; id: string }) {
  return (
    <Paper withBorder p="xs" radius="md" ta="center" data-testid={`attendance-count-${id}`}>
      <Text fw={700} size="lg" c={color}>
        {value}
      </Text>
      <Text size="xs" c="dimmed">
        {label}
      </Text>
    </Paper>
  );
}

function StudentRow({
  student,
  status,
  onMark,
  onOpenProfile,
}: {
  student: ClassStudent;
  status: AttendanceStatus | undefined;
  onMark(status: AttendanceStatus): void;
  onOpenProfile(): void;
}) {
  const { t } = useTranslation('classes');
  const { first, last } = studentName(student);
  const name = `${first} ${last}`.trim();
  return (
    <Paper withBorder p="xs" radius="md" data-testid={`attendance-row-${student.id}`}>
      <Group justify="space-between" wrap="wrap" gap="xs">
        <Group gap="sm" wrap="nowrap" style={{ minWidth: 0 }}>
          <UnstyledButton onClick={onOpenProfile} aria-label={name}>
            <Avatar src={student.profilePictureUrl ?? undefined} radius="xl" name={name} color="initials" />
          </UnstyledButton>
          <Stack gap={0} style={{ minWidth: 0 }}>
            <Text fw={500} truncate>
              {name}
            </Text>
            <Group gap={4}>
              {student.condition ? (
                <Badge size="xs" color="orange" variant="light">
                  {student.condition}
                </Badge>
              ) : null}
              {status ? (
                <Text size="xs" c={STATUS_COLOR[status]} data-testid="attendance-status-label">
                  {t(STATUS_LABEL[status])}
                </Text>
              ) : null}
            </Group>
          </Stack>
        </Group>
        <Group gap={4} wrap="nowrap">
          {ATTENDANCE_STATUSES.map((option) => (
            <Button
              key={option}
              size="compact-sm"
              color={STATUS_COLOR[option]}
              variant={status === option ? 'filled' : 'light'}
              aria-pressed={status === option}
              aria-label={t(STATUS_LABEL[option])}
              data-testid={`attendance-mark-${option}`}
              onClick={() => onMark(option)}
            >
              {t(`attendanceModal.short.${option}`)}
            </Button>
          ))}
        </Group>
      </Group>
    </Paper>
  );
}

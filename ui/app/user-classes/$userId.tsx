import {
  Badge,
  Button,
  Center,
  Chip,
  Group,
  Loader,
  Paper,
  Stack,
  Text,
  TextInput,
  Title,
  UnstyledButton,
} from '@mantine/core';
import { createFileRoute, useRouter } from '@tanstack/react-router';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { classTimes } from '@/components/course/courseParams';
import {
  dayBounds,
  rowStatus,
  statusColor,
  USER_CLASS_FILTERS,
  type UserClassFilter,
} from '@/components/course/userClassRows';
import { useAcademyDetails } from '@/hooks/academies/useAcademies';
import { useUserClasses } from '@/hooks/classes/useClassQueries';
import { useMember } from '@/hooks/members/useMember';
import type { Class, UserClassesOptions } from '@/services/classTypes';
import { useSportPickerStore } from '@/stores/pickerStores';
import { useActiveAcademyId } from '@/stores/profileStore';
import { formatLocaleTimeRange } from '@/utils/dateFormat';

export const Route = createFileRoute('/user-classes/$userId')({
  staticData: { modal: true },
  component: UserClassesScreen,
});

const personName = (
  person: { firstName?: string | null; lastName?: string | null; name?: string | null } | null | undefined,
) => (person ? (person.name ?? `${person.firstName ?? ''} ${person.lastName ?? ''}`.trim()) : '');

function ClassRow({ cls, onOpen }: { cls: Class; onOpen(): void }) {
  const { t, i18n } = useTranslation('classes');
  const times = classTimes(cls);
  const status = rowStatus(cls);
  const rating = cls.average_rating ?? 0;
  return (
    <UnstyledButton onClick={onOpen} data-testid={`user-class-${cls.id}`}>
      <Paper withBorder p="sm" radius="md">
        <Stack gap={4}>
          <Group justify="space-between" wrap="nowrap">
            <Text fw={600} td={status === 'canceled' ? 'line-through' : undefined} truncate>
              {cls.title || t('courseData.defaultTitle')}
            </Text>
            <Badge color={statusColor(status)} variant={status === 'booked' ? 'outline' : 'light'}>
              {t(`userClasses.filters.${status}`, { defaultValue: status })}
            </Badge>
          </Group>
          {times && (
            <Text size="sm">
              {new Intl.DateTimeFormat(i18n.language, {
                weekday: 'short',
                day: 'numeric',
                month: 'short',
                year: 'numeric',
              }).format(times.start)}{' '}
              · {formatLocaleTimeRange(times.start, times.end)}
            </Text>
          )}
          <Group gap="xs">
            {cls.sport && <Badge variant="dot">{cls.sport.name}</Badge>}
            {rating > 0 && <Text size="xs">★ {rating.toFixed(1)}</Text>}
            <Text size="xs" c="dimmed">
              {personName(cls.professor) || t('display.noProfessor')}
            </Text>
          </Group>
        </Stack>
      </Paper>
    </UnstyledButton>
  );
}

/** A member's classes in the current academy, newest first, 20 at a time. */
function UserClassesScreen() {
  const { t } = useTranslation(['classes', 'common']);
  const router = useRouter();
  const close = useCloseModal('/');
  const { userId: param } = Route.useParams();
  const userId = Number(param);
  const known = Number.isInteger(userId) && userId > 0 ? userId : null;
  const member = useMember(known);
  const academyId = useActiveAcademyId();
  const [status, setStatus] = useState<UserClassFilter>('all');
  const [from, setFrom] = useState('');
  const [to, setTo] = useState('');
  const [sportId, setSportId] = useState<number | null>(null);
  const sports = useAcademyDetails(academyId).data?.sports ?? [];
  const filters: UserClassesOptions = {
    ...dayBounds(from || null, to || null),
    ...(status === 'all' ? {} : { status }),
    ...(sportId === null ? {} : { sport_id: sportId }),
  };
  const pickSport = () => {
    useSportPickerStore.getState().register(setSportId);
    void router.navigate({
      to: '/sport-filter',
      search: sportId !== null ? { currentSportId: sportId } : {},
    } as never);
  };
  const history = useUserClasses(academyId, known, filters);
  const sentinel = useRef<HTMLDivElement>(null);
  const { hasNextPage, isFetchingNextPage, fetchNextPage } = history;

  useEffect(() => {
    const element = sentinel.current;
    if (!element || !hasNextPage) return;
    const observer = new IntersectionObserver((entries) => {
      if (entries.some((entry) => entry.isIntersecting) && !isFetchingNextPage) void fetchNextPage();
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, [hasNextPage, isFetchingNextPage, fetchNextPage]);

  const filtered = status !== 'all' || from !== '' || to !== '' || sportId !== null;
  const reset = () => {
    setStatus('all');
    setFrom('');
    setTo('');
    setSportId(null);
  };
  const title = t('userClasses.title', { name: personName(member.data) });

  let list;
  if (history.isPending && academyId !== null)
    list = (
      <Center py="lg">
        <Loader size="sm" />
      </Center>
    );
  else if (history.isError) list = <Text c="red">{history.error.message}</Text>;
  else if (history.classes.length === 0)
    list = <Text c="dimmed">{filtered ? t('userClasses.emptyWithFilters') : t('userClasses.empty')}</Text>;
  else
    list = (
      <Stack gap="xs">
        {history.classes.map((cls) => (
          <ClassRow
            key={cls.id}
            cls={cls}
            onOpen={() =>
              void router.navigate({
                to: '/course-modal',
                search: { id: cls.id, academyId: cls.academy_id },
              } as never)
            }
          />
        ))}
        <div ref={sentinel} />
        {isFetchingNextPage && (
          <Center>
            <Loader size="xs" />
          </Center>
        )}
      </Stack>
    );

  return (
    <ModalFrame onClose={close} label={title}>
      <Stack gap="md" data-testid="user-classes">
        <Title order={3}>{title}</Title>
        <Chip.Group multiple={false} value={status} onChange={(value) => setStatus(value as UserClassFilter)}>
          <Group gap={6}>
            {USER_CLASS_FILTERS.map((filter) => (
              <Chip key={filter} value={filter} size="xs" data-testid={`user-classes-filter-${filter}`}>
                {t(`userClasses.filters.${filter}`)}
              </Chip>
            ))}
          </Group>
        </Chip.Group>
        <Group gap="xs" align="flex-end">
          <TextInput
            type="date"
            label={t('userClasses.dates.from')}
            value={from}
            onChange={(event) => setFrom(event.currentTarget.value)}
          />
          <TextInput
            type="date"
            label={t('userClasses.dates.to')}
            value={to}
            onChange={(event) => setTo(event.currentTarget.value)}
          />
          {(from || to) && (
            <Button
              variant="subtle"
              onClick={() => {
                setFrom('');
                setTo('');
              }}
            >
              {t('userClasses.dates.clear')}
            </Button>
          )}
          {sports.length > 1 && (
            <Button variant="light" onClick={pickSport} data-testid="user-classes-sport">
              {sports.find((sport) => sport.id === sportId)?.name ?? t('sportFilter.all')}
            </Button>
          )}
          {filtered && (
            <Button variant="default" onClick={reset}>
              {t('userClasses.reset')}
            </Button>
          )}
        </Group>
        <Text size="sm" c="dimmed" data-testid="user-classes-total">
          {t('userClasses.totalClasses', { count: history.total })}
        </Text>
        {list}
      </Stack>
    </ModalFrame>
  );
}

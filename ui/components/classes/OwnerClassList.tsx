import {
  Badge,
  Button,
  Chip,
  Group,
  Paper,
  Select,
  SegmentedControl,
  SimpleGrid,
  Stack,
  Text,
  TextInput,
  UnstyledButton,
} from '@mantine/core';
import { format } from 'date-fns';
import { useTranslation } from 'react-i18next';
import { Icon } from '@/components/Icon';
import type { OwnerRow, OwnerTimetable } from '@/components/classes/ownerTimetable';
import { useOwnerClassesStore } from '@/stores/ownerClassesStore';
import { getLanguageDateLocale } from '@/utils/dateLocale';
import { formatLocaleTimeRange } from '@/utils/dateFormat';
import { isOccurrence } from '@/utils/recurrence/merge';
import {
  defaultOwnerClassFilters,
  type OwnerClassSort,
  type OwnerClassStatusFilter,
} from '@/utils/schedule/ownerClasses';
import { getEventDate, getEventEndDate } from '@/utils/schedule/eventTimes';
import { monthGridDays } from '@/utils/schedule/windows';

const STATUSES: OwnerClassStatusFilter[] = ['all', 'normal', 'moved', 'canceled'];
const SORTS: OwnerClassSort[] = ['date-asc', 'date-desc', 'title-asc', 'title-desc'];

const dayOf = (row: OwnerRow) => format(getEventDate(row.item), 'yyyy-MM-dd');

function RowBadges({ row }: { row: OwnerRow }) {
  const { t } = useTranslation('owner');
  const status = row.view.status ?? 'normal';
  if (status === 'normal') return null;
  return (
    <Badge color={status === 'canceled' ? 'red' : 'orange'} size="sm">
      {t(`createdClasses.badge.${status}`)}
    </Badge>
  );
}

function ClassRow({ row, onOpen }: { row: OwnerRow; onOpen(row: OwnerRow): void }) {
  const { t, i18n } = useTranslation('owner');
  const locale = getLanguageDateLocale(i18n.language);
  const start = getEventDate(row.item);
  const item = row.item;
  const enrolled = isOccurrence(item)
    ? 0
    : ((item as { participants_count?: number | null }).participants_count ?? 0);
  return (
    <UnstyledButton onClick={() => onOpen(row)} data-testid={`owner-class-${row.key}`} data-day={dayOf(row)}>
      <Paper withBorder radius="md" p="sm">
        <Group justify="space-between" wrap="nowrap">
          <Stack gap={2} style={{ minWidth: 0 }}>
            <Group gap="xs" wrap="nowrap">
              <Text fw={600} truncate td={row.view.status === 'canceled' ? 'line-through' : undefined}>
                {row.view.title}
              </Text>
              <RowBadges row={row} />
            </Group>
            <Text size="sm" tt="capitalize">
              {format(start, 'EEEE dd MMMM', { locale })}
            </Text>
            <Text size="xs" c="dimmed">
              {formatLocaleTimeRange(start, getEventEndDate(row.item))}
              {isOccurrence(item) ? '' : ` · ${t('createdClasses.enrolled', { count: enrolled })}`}
            </Text>
          </Stack>
          <Icon name="chevron_right" size={20} />
        </Group>
      </Paper>
    </UnstyledButton>
  );
}

function CalendarView({
  rows,
  firstDay,
  onOpen,
}: {
  rows: OwnerRow[];
  firstDay: string;
  onOpen(row: OwnerRow): void;
}) {
  const { i18n } = useTranslation();
  const locale = getLanguageDateLocale(i18n.language);
  const days = monthGridDays(firstDay, 1);
  const byDay = new Map<string, OwnerRow[]>();
  for (const row of rows) {
    const day = dayOf(row);
    byDay.set(day, [...(byDay.get(day) ?? []), row]);
  }
  const month = firstDay.slice(0, 7);
  return (
    <Stack gap={4} data-testid="owner-classes-calendar">
      <Text fw={600} tt="capitalize">
        {format(new Date(`${firstDay}T12:00:00`), 'LLLL yyyy', { locale })}
      </Text>
      <SimpleGrid cols={7} spacing={2} verticalSpacing={2}>
        {days.map((day) => (
          <Paper key={day} withBorder p={4} mih={64} style={{ opacity: day.startsWith(month) ? 1 : 0.5 }}>
            <Text size="xs">{Number(day.slice(8))}</Text>
            {(byDay.get(day) ?? []).map((row) => (
              <UnstyledButton key={row.key} onClick={() => onOpen(row)} display="block" w="100%">
                <Text size="10px" lh={1.3} truncate c={row.view.status === 'canceled' ? 'red' : undefined}>
                  {format(getEventDate(row.item), 'HH:mm')} {row.view.title}
                </Text>
              </UnstyledButton>
            ))}
          </Paper>
        ))}
      </SimpleGrid>
    </Stack>
  );
}

/** The academy's classes over the chosen days: filters, counts by status, list or month grid. */
export function OwnerClassList({
  timetable,
  firstDay,
  sports,
  onOpen,
}: {
  timetable: OwnerTimetable;
  firstDay: string;
  sports: { id: number; name: string }[];
  onOpen(row: OwnerRow): void;
}) {
  const { t } = useTranslation(['owner', 'common']);
  const {
    filters,
    sortBy,
    viewMode,
    showFilters,
    setFilters,
    setSortBy,
    setViewMode,
    resetFilters,
    resetDates,
    toggleFilters,
  } = useOwnerClassesStore();
  const defaults = defaultOwnerClassFilters();
  const changed =
    filters.search !== '' ||
    filters.status !== 'all' ||
    (filters.startDate ?? '').slice(0, 10) !== (defaults.startDate ?? '').slice(0, 10) ||
    Boolean(filters.endDate) ||
    filters.sportId != null;
  const { rows, counts } = timetable;
  const filtering = filters.search.trim() !== '' || filters.status !== 'all';

  return (
    <Stack gap="sm">
      <Group gap="xs" wrap="wrap">
        <TextInput
          style={{ flex: 1, minWidth: 180 }}
          value={filters.search}
          onChange={(event) => setFilters({ search: event.currentTarget.value })}
          placeholder={t('classFilters.search')}
          aria-label={t('classFilters.search')}
          leftSection={<Icon name="search" size={18} />}
        />
        <Select
          style={{ flex: '1 1 190px', maxWidth: 240 }}
          aria-label={t('classFilters.sortLabel')}
          data={SORTS.map((sort) => ({ value: sort, label: t(`classFilters.sort.${sort}`) }))}
          value={sortBy}
          onChange={(value) => value && setSortBy(value as OwnerClassSort)}
          allowDeselect={false}
        />
        <Button
          variant={showFilters ? 'light' : 'default'}
          leftSection={<Icon name="tune" size={18} />}
          onClick={toggleFilters}
        >
          {t('classFilters.toggle')}
        </Button>
        <SegmentedControl
          data={[
            { value: 'list', label: t('classes.view.list') },
            { value: 'calendar', label: t('classes.view.calendar') },
          ]}
          value={viewMode}
          onChange={(value) => setViewMode(value as 'list' | 'calendar')}
        />
      </Group>
      {showFilters && (
        <Paper withBorder p="sm" radius="md">
          <Group gap="sm" align="flex-end" wrap="wrap">
            <TextInput
              type="date"
              label={t('classFilters.from')}
              value={(filters.startDate ?? '').slice(0, 10)}
              onChange={(event) =>
                setFilters({
                  startDate: event.currentTarget.value ? `${event.currentTarget.value}T00:00:00.000Z` : null,
                })
              }
            />
            <TextInput
              type="date"
              label={t('classFilters.to')}
              value={(filters.endDate ?? '').slice(0, 10)}
              onChange={(event) =>
                setFilters({
                  endDate: event.currentTarget.value ? `${event.currentTarget.value}T00:00:00.000Z` : null,
                })
              }
            />
            <Button variant="subtle" onClick={resetDates}>
              {t('classFilters.clearDates')}
            </Button>
            {sports.length > 1 && (
              <Select
                label={t('classFilters.sport')}
                data={sports.map((sport) => ({ value: String(sport.id), label: sport.name }))}
                value={filters.sportId != null ? String(filters.sportId) : null}
                onChange={(value) => setFilters({ sportId: value ? Number(value) : null })}
                clearable
              />
            )}
          </Group>
        </Paper>
      )}
      <Group gap="xs" justify="space-between">
        <Chip.Group
          value={filters.status}
          onChange={(value) => setFilters({ status: value as OwnerClassStatusFilter })}
        >
          <Group gap={6}>
            {STATUSES.map((status) => (
              <Chip key={status} value={status} size="sm" data-testid={`status-chip-${status}`}>
                {t(`classFilters.status.${status}`)} ({counts[status]})
              </Chip>
            ))}
          </Group>
        </Chip.Group>
        {changed && (
          <Button variant="subtle" size="xs" onClick={resetFilters}>
            {t('classFilters.reset')}
          </Button>
        )}
      </Group>
      {rows.length === 0 ? (
        <Stack gap={2} align="center" py="lg">
          <Text fw={500}>{t(filtering ? 'createdClasses.noFilters' : 'createdClasses.noClasses')}</Text>
          <Text size="sm" c="dimmed">
            {t(filtering ? 'createdClasses.tryFilters' : 'createdClasses.createHint')}
          </Text>
        </Stack>
      ) : viewMode === 'calendar' ? (
        <CalendarView rows={rows} firstDay={firstDay} onOpen={onOpen} />
      ) : (
        <Stack gap="xs" data-testid="owner-classes-list">
          {rows.map((row) => (
            <ClassRow key={row.key} row={row} onOpen={onOpen} />
          ))}
        </Stack>
      )}
    </Stack>
  );
}

import { Avatar, Badge, Button, Group, Paper, Stack, Text, UnstyledButton } from '@mantine/core';
import { format } from 'date-fns';
import { memo, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Icon } from '@/components/Icon';
import { beltDisplayColors } from '@/constants/belts';
import type { Class, Person } from '@/services/classTypes';
import { CLASS_CARD_HEIGHT, type ClassItemDesign } from '@/stores/designStore';
import { isOccurrence } from '@/utils/recurrence/merge';
import type { ScheduleItem } from '@/utils/recurrence/types';
import type { EnrollmentState } from '@/utils/schedule/enrollmentState';
import { getEventDate, getEventEndDate } from '@/utils/schedule/eventTimes';

/** A stored class carries the service's full record; an occurrence its rule's. */
type Details = Partial<Class> & { professor?: Person | null };

function detailsOf(item: ScheduleItem): Details {
  return (isOccurrence(item) ? { ...item.recurrence_rule, id: undefined } : item) as Details;
}

const STATE_BADGES: Partial<Record<EnrollmentState, [string, string]>> = {
  canceled: ['classItem.status.canceled', 'red'],
  enrolled_attended: ['classItem.status.attended', 'teal'],
  past: ['classItem.status.finished', 'gray'],
  full: ['classItem.status.full', 'orange'],
  enrolled_as_student: ['classItem.badges.enrolled', 'green'],
  enrolled_as_professor: ['classItem.badges.professor', 'violet'],
  enrolled_as_assistant: ['classItem.badges.assistant', 'violet'],
};

function personName(person: Person | null | undefined): string | null {
  if (!person) return null;
  return person.name ?? ([person.firstName, person.lastName].filter(Boolean).join(' ') || null);
}

/** Whether a stored class of a rule takes place somewhere else than its rule says. */
function hasLocationChange(item: ScheduleItem): boolean {
  if (isOccurrence(item) || item._ruleAddressId === undefined) return false;
  const own = (item as Details).address_id ?? null;
  return own !== null && own !== (item._ruleAddressId ?? null);
}

function isMoved(item: ScheduleItem): boolean {
  return !isOccurrence(item) && (item.status === 'moved' || Boolean(item.actual_date));
}

export interface ClassItemProps {
  item: ScheduleItem;
  state: EnrollmentState;
  design: ClassItemDesign;
  /** A subscription is needed and the user has none covering the class. */
  locked: boolean;
  onOpen(item: ScheduleItem): void;
  onJoin(item: ScheduleItem): void;
}

/** One class of the schedule, in the classic (216 px) or compact (100 px) design. */
export const ClassItem = memo(function ClassItem({
  item,
  state,
  design,
  locked,
  onOpen,
  onJoin,
}: ClassItemProps) {
  const { t } = useTranslation(['classes', 'common']);
  const details = detailsOf(item);
  const compact = design === 'compact';
  const title =
    (isOccurrence(item) ? item.title : item.title) ||
    t('classItem.fallbackTitle', { id: isOccurrence(item) ? '' : item.id });
  const time = `${format(getEventDate(item), 'HH:mm')} – ${format(getEventEndDate(item), 'HH:mm')}`;
  const professor = details.professor ?? null;
  const professorName = personName(professor) ?? t('display.noProfessor');
  const assistants = details.assistants?.length ?? 0;
  const enrolled = details.participants_count ?? details.students?.length ?? (isOccurrence(item) ? 0 : null);
  const capacity = details.max_capacity ?? null;
  const belt = professor?.beltColor ? beltDisplayColors(professor.beltColor)[0] : undefined;

  const badges: ReactNode[] = [];
  const stateBadge = STATE_BADGES[state];
  if (stateBadge)
    badges.push(
      <Badge key="state" size="xs" color={stateBadge[1]} variant="light" data-testid="class-state">
        {t(stateBadge[0])}
      </Badge>,
    );
  if (details.need_rating)
    badges.push(
      <Badge key="rate" size="xs" color="yellow" variant="light">
        {t('classItem.badges.toRate')}
      </Badge>,
    );
  if (isMoved(item))
    badges.push(
      <Badge key="moved" size="xs" color="orange" variant="outline">
        {t('classItem.changeBadges.scheduleChange')}
      </Badge>,
    );
  if (hasLocationChange(item))
    badges.push(
      <Badge key="place" size="xs" color="orange" variant="outline">
        {t('classItem.changeBadges.locationChange')}
      </Badge>,
    );

  const counts = [
    enrolled !== null ? `${enrolled}${capacity ? ` / ${capacity}` : ''}` : null,
    details.materials_count ? `${details.materials_count}` : null,
  ];

  return (
    <Paper
      withBorder
      radius="md"
      p={compact ? 'xs' : 'sm'}
      h={CLASS_CARD_HEIGHT[design] - 8}
      data-testid="class-item"
      data-state={state}
      data-kind={isOccurrence(item) ? 'occurrence' : 'class'}
      style={{ overflow: 'hidden', opacity: state === 'past' || state === 'canceled' ? 0.7 : 1 }}
    >
      <Stack gap={compact ? 2 : 6} h="100%" justify="space-between">
        <UnstyledButton onClick={() => onOpen(item)} aria-label={title} style={{ minWidth: 0 }}>
          <Stack gap={compact ? 2 : 6}>
            <Group justify="space-between" wrap="nowrap" gap="xs">
              <Text fw={600} truncate td={state === 'canceled' ? 'line-through' : undefined}>
                {title}
              </Text>
              <Text size="sm" c="dimmed" style={{ whiteSpace: 'nowrap' }}>
                {time}
              </Text>
            </Group>
            <Group gap={4} wrap="nowrap" style={{ overflow: 'hidden' }}>
              {badges}
              {details.sport?.name && (
                <Badge size="xs" variant="default">
                  {details.sport.name}
                </Badge>
              )}
              {!compact && details.difficulty && (
                <Badge size="xs" variant="default">
                  {t(`common:difficulty.${details.difficulty}`)}
                </Badge>
              )}
            </Group>
            {!compact && (
              <Group gap="xs" wrap="nowrap">
                <Avatar
                  src={professor?.profilePictureUrl ?? undefined}
                  size={28}
                  radius="xl"
                  style={belt ? { outline: `2px solid ${belt}`, outlineOffset: 1 } : undefined}
                >
                  {professorName.slice(0, 1)}
                </Avatar>
                <Text size="sm" truncate>
                  {professorName}
                </Text>
                {assistants > 0 && (
                  <Text size="xs" c="dimmed" style={{ whiteSpace: 'nowrap' }}>
                    {t('classItem.assistantsCount', { count: assistants })}
                  </Text>
                )}
              </Group>
            )}
          </Stack>
        </UnstyledButton>
        <Group justify="space-between" wrap="nowrap" gap="xs">
          <Group gap="sm" wrap="nowrap">
            {counts[0] !== null && (
              <Group gap={2} wrap="nowrap">
                <Icon name="group" size={16} />
                <Text size="xs">{counts[0]}</Text>
              </Group>
            )}
            {!compact && counts[1] !== null && (
              <Group gap={2} wrap="nowrap">
                <Icon name="menu_book" size={16} />
                <Text size="xs">{counts[1]}</Text>
              </Group>
            )}
            {!compact && (details.videos?.length ?? 0) > 0 && (
              <Group gap={2} wrap="nowrap">
                <Icon name="videocam" size={16} />
                <Text size="xs">{details.videos?.length}</Text>
              </Group>
            )}
          </Group>
          {state === 'can_enroll' && (
            <Button
              size="compact-xs"
              variant={locked ? 'default' : 'filled'}
              leftSection={locked ? <Icon name="lock" size={14} /> : undefined}
              onClick={() => onJoin(item)}
              data-testid="class-join"
            >
              {t('classItem.action.enroll')}
            </Button>
          )}
        </Group>
      </Stack>
    </Paper>
  );
});

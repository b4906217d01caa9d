import { Box, Group, ScrollArea, SimpleGrid, Text, UnstyledButton } from '@mantine/core';
import { format } from 'date-fns';
import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { CardSheet } from '@/components/schedule/CardSheet';
import { competitionsOn } from '@/components/schedule/competitionDays';
import {
  classDotTone,
  COMPETITION_DOT_COLOR,
  competitionDotTone,
  type DotTone,
} from '@/components/schedule/monthDots';
import type { ScheduleCards } from '@/components/schedule/useScheduleCards';
import { useWindowWidth } from '@/hooks/navigation/useResponsiveLayout';
import { useCalendarEventsForMonth } from '@/hooks/schedule/useScheduleViews';
import type { ScheduleItem } from '@/utils/recurrence/types';
import { getEventDate } from '@/utils/schedule/eventTimes';

const WIDE_SCREEN = 999;
const NARROW_CELL_WIDTH = 120;

const DOT_COLORS: Record<DotTone, string> = {
  competition: COMPETITION_DOT_COLOR,
  competitionPast: 'var(--mantine-color-text)',
  canceled: 'var(--mantine-color-error)',
  stored: 'var(--mantine-color-green-filled)',
  teaching: 'var(--mantine-color-green-filled)',
  open: 'var(--mantine-primary-color-filled)',
};

function Dot({ tone }: { tone: DotTone }) {
  return (
    <span
      data-tone={tone}
      style={{
        width: 7,
        height: 7,
        borderRadius: 4,
        flex: 'none',
        background: DOT_COLORS[tone],
        display: 'inline-block',
      }}
    />
  );
}

/** The month grid: Monday-first weeks, each day listing its items as a dot, a time and a title. */
export function MonthView({ cards, today, anchor }: { cards: ScheduleCards; today: string; anchor: string }) {
  const { i18n } = useTranslation();
  const { days: allDays, competitions } = useCalendarEventsForMonth(cards.academyId, anchor);
  const [picked, setPicked] = useState<ScheduleItem | null>(null);
  const days = useMemo(
    () => allDays.map((day) => ({ day: day.day, items: cards.filter(day.items) })),
    [allDays, cards],
  );
  const month = anchor.slice(0, 7);
  const wide = useWindowWidth() > WIDE_SCREEN;
  const weekdays = useMemo(() => {
    const formatter = new Intl.DateTimeFormat(i18n.language, { weekday: 'short', timeZone: 'UTC' });
    // 2024-01-01 was a Monday.
    return Array.from({ length: 7 }, (_, i) => formatter.format(new Date(Date.UTC(2024, 0, 1 + i, 12))));
  }, [i18n.language]);

  return (
    <Box data-testid="schedule-month">
      <ScrollArea type="auto">
        <Box w={wide ? '100%' : NARROW_CELL_WIDTH * 7}>
          <SimpleGrid cols={7} spacing={0} verticalSpacing={0}>
            {weekdays.map((name) => (
              <Text key={name} size="xs" c="dimmed" ta="center" py={4}>
                {name}
              </Text>
            ))}
            {days.map(({ day, items }) => (
              <Box
                key={day}
                mih={96}
                p={4}
                data-day={day}
                style={{
                  border: '1px solid var(--mantine-color-default-border)',
                  margin: -0.5,
                  opacity: day.startsWith(month) ? 1 : 0.5,
                  background: day === today ? 'var(--mantine-primary-color-light)' : undefined,
                }}
              >
                <Text size="xs" fw={day === today ? 700 : 400}>
                  {Number(day.slice(8))}
                </Text>
                {competitionsOn(day, competitions).map((c) => (
                  <Group key={`c${c.id}`} gap={4} wrap="nowrap">
                    <Dot tone={competitionDotTone(c.endDate || c.date, today)} />
                    <Text size="xs" truncate>
                      {c.name}
                    </Text>
                  </Group>
                ))}
                {items.map((item) => (
                  <UnstyledButton
                    key={'occurrenceKey' in item ? item.occurrenceKey : item.id}
                    onClick={() => setPicked(item)}
                    data-testid="month-item"
                    display="flex"
                    style={{ alignItems: 'center', gap: 4, width: '100%', minWidth: 0 }}
                  >
                    <Dot tone={classDotTone(item, cards.userId)} />
                    <Text size="xs" style={{ whiteSpace: 'nowrap' }}>
                      {format(getEventDate(item), 'HH:mm')}
                    </Text>
                    <Text size="xs" truncate>
                      {item.title}
                    </Text>
                  </UnstyledButton>
                ))}
              </Box>
            ))}
          </SimpleGrid>
        </Box>
      </ScrollArea>
      <CardSheet cards={cards} item={picked} onClose={() => setPicked(null)} />
    </Box>
  );
}

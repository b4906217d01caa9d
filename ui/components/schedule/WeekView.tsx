import { Box, Group, ScrollArea, Text, UnstyledButton } from '@mantine/core';
import { useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { CardSheet } from '@/components/schedule/CardSheet';
import { competitionsOn } from '@/components/schedule/competitionDays';
import { shortDayLabel } from '@/components/schedule/dayLabels';
import { COMPETITION_DOT_COLOR } from '@/components/schedule/monthDots';
import type { ScheduleCards } from '@/components/schedule/useScheduleCards';
import { useWindowWidth } from '@/hooks/navigation/useResponsiveLayout';
import { useCalendarEventsForWeek } from '@/hooks/schedule/useScheduleViews';
import type { ScheduleItem } from '@/utils/recurrence/types';
import {
  getEffectiveEndDate,
  getEffectiveStartDate,
  isContinuation,
  type DisplayItem,
} from '@/utils/schedule/eventTimes';
import {
  dayColumnWidth,
  eventFontSize,
  HOUR_COLUMN_WIDTH,
  HOUR_ROW_HEIGHT,
  hourSpan,
  layoutEvents,
  verticalPlacement,
  type TimedSpan,
} from '@/utils/schedule/weekGrid';
import { deviceTimeZone } from '@/utils/schedule/zoneTime';
import { format } from 'date-fns';

/** Screens wider than this share their width among the seven days. */
const WIDE_SCREEN = 999;
const STICKY_BACKGROUND = 'var(--mantine-color-body)';

function spanOf(item: DisplayItem, timeZone: string): TimedSpan {
  return {
    start: getEffectiveStartDate(item, timeZone).getTime(),
    end: getEffectiveEndDate(item, timeZone).getTime(),
  };
}

const TONE_BACKGROUND: Record<string, string> = {
  canceled: 'var(--mantine-color-red-light)',
  stored: 'var(--mantine-color-green-light)',
  open: 'var(--mantine-primary-color-light)',
};

/** The week grid: hour rows, one column per day, overlapping classes side by side. */
export function WeekView({ cards, today, anchor }: { cards: ScheduleCards; today: string; anchor: string }) {
  const { i18n } = useTranslation();
  const timeZone = deviceTimeZone();
  const { days: allDays, competitions } = useCalendarEventsForWeek(cards.academyId, anchor);
  const [picked, setPicked] = useState<ScheduleItem | null>(null);
  const [width, setWidth] = useState(0);
  const screenWidth = useWindowWidth();
  const frame = useRef<HTMLDivElement | null>(null);
  const viewport = useRef<HTMLDivElement | null>(null);

  useEffect(() => {
    const element = frame.current;
    if (!element) return;
    const observer = new ResizeObserver(() => setWidth(element.clientWidth));
    observer.observe(element);
    setWidth(element.clientWidth);
    return () => observer.disconnect();
  }, []);

  const layout = useMemo(() => {
    const days = allDays.map((day) => ({ day: day.day, items: cards.filter(day.items) }));
    const spans = days.map((day) => day.items.map((item) => spanOf(item, timeZone)));
    const hours = hourSpan(spans.flat(), timeZone);
    const placements = spans.map((list) => layoutEvents(list));
    const maxColumns = Math.max(1, ...placements.flat().map((p) => p.columns));
    return { days, spans, hours, placements, maxColumns };
  }, [allDays, cards, timeZone]);

  const hasCompetition = layout.days.some((day) => competitionsOn(day.day, competitions).length > 0);
  const columnWidth = dayColumnWidth({
    wide: screenWidth > WIDE_SCREEN,
    availableWidth: Math.max(0, width - HOUR_COLUMN_WIDTH),
    hasCompetition,
    maxColumns: layout.maxColumns,
  });
  const hourCount = layout.hours.endHour - layout.hours.startHour;
  const todayIndex = layout.days.findIndex((day) => day.day === today);

  // Today in view: the grid opens on the current hour and today's column.
  useEffect(() => {
    const element = viewport.current;
    if (!element || todayIndex === -1) return;
    const hour = new Date().getHours();
    element.scrollTo({
      top: Math.max(0, (hour - layout.hours.startHour - 1) * HOUR_ROW_HEIGHT),
      left: Math.max(0, todayIndex * columnWidth - columnWidth),
    });
  }, [todayIndex, layout.hours.startHour, columnWidth]);

  return (
    <Box ref={frame} data-testid="schedule-week">
      <ScrollArea viewportRef={viewport} h="calc(100dvh - 260px)" mih={360} type="auto">
        <Box style={{ width: HOUR_COLUMN_WIDTH + columnWidth * 7, position: 'relative' }}>
          <Group
            gap={0}
            wrap="nowrap"
            style={{ position: 'sticky', top: 0, zIndex: 2, background: 'var(--mantine-color-body)' }}
          >
            <Box
              w={HOUR_COLUMN_WIDTH}
              style={{ flex: 'none', position: 'sticky', left: 0, zIndex: 3, background: STICKY_BACKGROUND }}
            />
            {layout.days.map((day) => {
              const label = shortDayLabel(day.day, i18n.language);
              const held = competitionsOn(day.day, competitions);
              return (
                <Box key={day.day} w={columnWidth} p={4} style={{ textAlign: 'center', flex: 'none' }}>
                  <Text
                    size="xs"
                    fw={day.day === today ? 700 : 400}
                    c={day.day === today ? 'blue' : undefined}
                  >
                    {`${label.weekday} ${label.date}`}
                  </Text>
                  {held.map((c) => (
                    <Text key={c.id} size="xs" truncate style={{ color: COMPETITION_DOT_COLOR }}>
                      {c.name}
                    </Text>
                  ))}
                </Box>
              );
            })}
          </Group>
          <Group gap={0} wrap="nowrap" align="flex-start">
            <Box
              w={HOUR_COLUMN_WIDTH}
              style={{ flex: 'none', position: 'sticky', left: 0, zIndex: 1, background: STICKY_BACKGROUND }}
            >
              {Array.from({ length: hourCount }, (_, i) => (
                <Box
                  key={i}
                  h={HOUR_ROW_HEIGHT}
                  style={{ borderTop: '1px solid var(--mantine-color-default-border)' }}
                >
                  <Text
                    size="xs"
                    c="dimmed"
                    pl={4}
                  >{`${String(layout.hours.startHour + i).padStart(2, '0')}:00`}</Text>
                </Box>
              ))}
            </Box>
            {layout.days.map((day, dayIndex) => (
              <Box
                key={day.day}
                w={columnWidth}
                h={hourCount * HOUR_ROW_HEIGHT}
                data-day={day.day}
                style={{
                  flex: 'none',
                  position: 'relative',
                  borderLeft: '1px solid var(--mantine-color-default-border)',
                  background: day.day === today ? 'var(--mantine-primary-color-light)' : undefined,
                  backgroundImage: `repeating-linear-gradient(to bottom, var(--mantine-color-default-border) 0 1px, transparent 1px ${HOUR_ROW_HEIGHT}px)`,
                }}
              >
                {day.items.map((item, i) => {
                  const place = layout.placements[dayIndex][i];
                  const { top, height } = verticalPlacement(
                    layout.spans[dayIndex][i],
                    day.day,
                    layout.hours,
                    timeZone,
                  );
                  const state = cards.stateOf(item);
                  const tone =
                    (item as { status?: string }).status === 'canceled'
                      ? 'canceled'
                      : 'occurrenceKey' in item
                        ? 'open'
                        : 'stored';
                  const slot = (columnWidth - 4) / place.columns;
                  return (
                    <UnstyledButton
                      key={`${'occurrenceKey' in item ? item.occurrenceKey : item.id}${isContinuation(item) ? '+' : ''}`}
                      onClick={() => setPicked(item)}
                      data-testid="week-item"
                      data-state={state}
                      style={{
                        position: 'absolute',
                        top,
                        height,
                        left: 2 + place.column * slot,
                        width: slot - 2,
                        overflow: 'hidden',
                        borderRadius: 6,
                        padding: 4,
                        fontSize: eventFontSize(place.columns),
                        background: TONE_BACKGROUND[tone],
                        borderLeft: '3px solid var(--mantine-primary-color-filled)',
                        opacity: state === 'past' ? 0.6 : 1,
                      }}
                    >
                      <div style={{ fontWeight: 600, lineHeight: 1.2 }}>{item.title}</div>
                      <div>{format(getEffectiveStartDate(item, timeZone), 'HH:mm')}</div>
                    </UnstyledButton>
                  );
                })}
              </Box>
            ))}
          </Group>
        </Box>
      </ScrollArea>
      <CardSheet cards={cards} item={picked} onClose={() => setPicked(null)} />
    </Box>
  );
}

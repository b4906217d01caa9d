import { Box, Group, Skeleton, Stack, Text, UnstyledButton } from '@mantine/core';
import { useVirtualizer } from '@tanstack/react-virtual';
import { useEffect, useMemo, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { ClassItem } from '@/components/schedule/ClassItem';
import { frenchLongDay, pagerDays, shortDayLabel } from '@/components/schedule/dayLabels';
import type { ScheduleCards } from '@/components/schedule/useScheduleCards';
import { useClassesForDate } from '@/hooks/schedule/useScheduleViews';
import { CLASS_CARD_HEIGHT } from '@/stores/designStore';
import { firstUpcomingIndex } from '@/utils/schedule/selection';

const PLACEHOLDER_ROWS = 7;

/** The strip of days from a month before today to a month after; the chosen one in view. */
function DayPager({ today, day, onChange }: { today: string; day: string; onChange(day: string): void }) {
  const { i18n } = useTranslation();
  const days = useMemo(() => pagerDays(today), [today]);
  const chosen = useRef<HTMLButtonElement | null>(null);
  useEffect(() => {
    chosen.current?.scrollIntoView({ block: 'nearest', inline: 'center' });
  }, [day]);
  return (
    <Group gap={4} wrap="nowrap" style={{ overflowX: 'auto' }} py={4} data-testid="day-pager">
      {days.map((d) => {
        const label = shortDayLabel(d, i18n.language);
        const selected = d === day;
        return (
          <UnstyledButton
            key={d}
            ref={selected ? chosen : undefined}
            onClick={() => onChange(d)}
            aria-pressed={selected}
            px="xs"
            py={4}
            style={{
              borderRadius: 8,
              minWidth: 56,
              textAlign: 'center',
              background: selected ? 'var(--mantine-primary-color-filled)' : undefined,
              color: selected ? 'var(--mantine-primary-color-contrast)' : undefined,
              fontWeight: d === today ? 700 : 400,
            }}
          >
            <Text size="xs">{label.weekday}</Text>
            <Text size="sm">{label.date}</Text>
          </UnstyledButton>
        );
      })}
    </Group>
  );
}

/** One day's classes and occurrences in a virtualised list; today's starts at the first not over. */
export function DayView({
  cards,
  today,
  day,
  onDayChange,
}: {
  cards: ScheduleCards;
  today: string;
  day: string;
  onDayChange(day: string): void;
}) {
  const { t } = useTranslation(['common', 'classes']);
  const { items: all, isLoading } = useClassesForDate(cards.academyId, day);
  const items = useMemo(() => cards.filter(all), [cards, all]);
  const height = CLASS_CARD_HEIGHT[cards.design];
  const scroller = useRef<HTMLDivElement | null>(null);
  // The virtualiser keeps its own state; this list is left out of automatic memoisation.
  // eslint-disable-next-line react-hooks/incompatible-library
  const virtualizer = useVirtualizer({
    count: items.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => height,
    overscan: 4,
  });
  const startIndex = day === today ? firstUpcomingIndex(items) : 0;
  useEffect(() => {
    if (!isLoading && items.length > 0)
      virtualizer.scrollToIndex(Math.min(startIndex, items.length - 1), { align: 'start' });
    // Only a new day or its first load moves the list; refreshes keep the reader's place.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [day, isLoading]);

  return (
    <Stack gap="xs" data-testid="schedule-day">
      <DayPager today={today} day={day} onChange={onDayChange} />
      <Text fw={700} size="lg" data-testid="day-title">
        {frenchLongDay(day)}
      </Text>
      {isLoading ? (
        <Stack gap={8}>
          {Array.from({ length: PLACEHOLDER_ROWS }, (_, i) => (
            <Skeleton key={i} h={height - 8} radius="md" />
          ))}
        </Stack>
      ) : items.length === 0 ? (
        <Text c="dimmed" ta="center" py="xl" data-testid="day-empty">
          {t('common:empty.noEventsToday')}
        </Text>
      ) : (
        <Box ref={scroller} style={{ height: 'calc(100dvh - 300px)', minHeight: 320, overflowY: 'auto' }}>
          <Box style={{ height: virtualizer.getTotalSize(), position: 'relative' }}>
            {virtualizer.getVirtualItems().map((row) => {
              const item = items[row.index];
              return (
                <Box
                  key={row.key}
                  style={{
                    position: 'absolute',
                    top: 0,
                    left: 0,
                    right: 0,
                    transform: `translateY(${row.start}px)`,
                  }}
                  h={height}
                >
                  <ClassItem
                    item={item}
                    state={cards.stateOf(item)}
                    design={cards.design}
                    locked={cards.isLocked(item)}
                    onOpen={cards.onOpen}
                    onJoin={cards.onJoin}
                  />
                </Box>
              );
            })}
          </Box>
        </Box>
      )}
    </Stack>
  );
}

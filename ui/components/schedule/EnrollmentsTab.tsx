import { Affix, Box, Button, Skeleton, Stack, Text, UnstyledButton } from '@mantine/core';
import { defaultRangeExtractor, useVirtualizer, type Range } from '@tanstack/react-virtual';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Icon } from '@/components/Icon';
import { ClassItem } from '@/components/schedule/ClassItem';
import {
  enrolledRows,
  HEADER_ROW_HEIGHT,
  PAST_ROW_HEIGHT,
  stickyHeaderAt,
  todayRowIndex,
  type EnrolledRow,
} from '@/components/schedule/enrolledRows';
import { useScheduleCards } from '@/components/schedule/useScheduleCards';
import { useEnrolledItems } from '@/hooks/schedule/useEnrolledItems';
import { CLASS_CARD_HEIGHT } from '@/stores/designStore';
import { PAST_DAYS_STEP } from '@/utils/schedule/enrolledItems';
import { localDayText } from '@/utils/schedule/windows';
import { deviceTimeZone } from '@/utils/schedule/zoneTime';

/** The classes the user takes part in, by day, from today on; older ones a tap away. */
export function EnrollmentsTab() {
  const { t } = useTranslation('classes');
  const cards = useScheduleCards();
  const [loadPastDays, setLoadPastDays] = useState(0);
  const { sections, hasPastItems, isLoading } = useEnrolledItems(cards.academyId, cards.userId, loadPastDays);
  const today = localDayText(new Date(), deviceTimeZone());
  const rows = useMemo(() => enrolledRows(sections, hasPastItems), [sections, hasPastItems]);
  const cardHeight = CLASS_CARD_HEIGHT[cards.design];
  const scroller = useRef<HTMLDivElement | null>(null);
  const started = useRef(false);

  // The header of the day in view stays on top: it is always rendered, whatever the range.
  const rangeExtractor = useCallback(
    (range: Range) => {
      const sticky = stickyHeaderAt(rows, range.startIndex);
      const indexes = defaultRangeExtractor(range);
      return sticky === -1 || indexes.includes(sticky) ? indexes : [sticky, ...indexes];
    },
    [rows],
  );
  // The virtualiser keeps its own state; this list is left out of automatic memoisation.
  // eslint-disable-next-line react-hooks/incompatible-library
  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scroller.current,
    estimateSize: (index) =>
      rows[index].kind === 'item'
        ? cardHeight
        : rows[index].kind === 'header'
          ? HEADER_ROW_HEIGHT
          : PAST_ROW_HEIGHT,
    rangeExtractor,
    overscan: 4,
  });
  const sticky = stickyHeaderAt(rows, virtualizer.range?.startIndex ?? 0);
  const target = todayRowIndex(rows, today);

  useEffect(() => {
    if (started.current || isLoading || target === -1) return;
    started.current = true;
    virtualizer.scrollToIndex(target, { align: 'start' });
  });

  if (isLoading)
    return (
      <Stack gap={8}>
        {Array.from({ length: 3 }, (_, i) => (
          <Skeleton key={i} h={cardHeight - 8} radius="md" />
        ))}
      </Stack>
    );

  const drawRow = (row: EnrolledRow) => {
    if (row.kind === 'past')
      return (
        <UnstyledButton
          onClick={() => setLoadPastDays((days) => days + PAST_DAYS_STEP)}
          h={PAST_ROW_HEIGHT}
          w="100%"
          ta="center"
          data-testid="load-past"
        >
          <Text size="sm" c="blue">
            {t('enrolledList.loadPast')}
          </Text>
        </UnstyledButton>
      );
    if (row.kind === 'header')
      return (
        <Text
          fw={700}
          h={HEADER_ROW_HEIGHT}
          py={6}
          c={row.section.isPast ? 'dimmed' : undefined}
          bg="var(--mantine-color-body)"
          data-testid="enrolled-header"
          data-day={row.section.day}
        >
          {row.section.day === today
            ? `${t('enrolledList.today')} · ${row.section.title}`
            : row.section.title}
        </Text>
      );
    return (
      <Box h={cardHeight} data-testid="enrolled-row" data-day={row.day}>
        <ClassItem
          item={row.item}
          state={cards.stateOf(row.item)}
          design={cards.design}
          locked={cards.isLocked(row.item)}
          onOpen={cards.onOpen}
          onJoin={cards.onJoin}
        />
      </Box>
    );
  };

  return (
    <Box data-testid="enrollments-tab">
      {rows.length === 0 && (
        <Text c="dimmed" ta="center" py="xl" data-testid="enrollments-empty">
          {t('enrolledList.emptyStudent')}
        </Text>
      )}
      <Box ref={scroller} style={{ height: 'calc(100dvh - 220px)', minHeight: 320, overflowY: 'auto' }}>
        <Box style={{ height: virtualizer.getTotalSize(), position: 'relative' }}>
          {virtualizer.getVirtualItems().map((virtual) => {
            const onTop = virtual.index === sticky;
            return (
              <Box
                key={virtual.key}
                style={{
                  top: 0,
                  left: 0,
                  right: 0,
                  zIndex: onTop ? 2 : 1,
                  ...(onTop
                    ? { position: 'sticky' }
                    : { position: 'absolute', transform: `translateY(${virtual.start}px)` }),
                }}
              >
                {drawRow(rows[virtual.index])}
              </Box>
            );
          })}
        </Box>
      </Box>
      {target !== -1 && (
        <Affix position={{ bottom: 24, right: 24 }}>
          <Button
            radius="xl"
            leftSection={<Icon name="today" size={18} />}
            onClick={() => virtualizer.scrollToIndex(target, { align: 'start', behavior: 'smooth' })}
            data-testid="enrolled-today"
          >
            {t('enrolledList.todayButton')}
          </Button>
        </Affix>
      )}
    </Box>
  );
}

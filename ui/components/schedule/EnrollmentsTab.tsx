import { Affix, Box, Button, Skeleton, Stack, Text, UnstyledButton } from '@mantine/core';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Icon } from '@/components/Icon';
import { ClassItem } from '@/components/schedule/ClassItem';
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
  const anchors = useRef(new Map<string, HTMLElement>());
  const scroller = useRef<HTMLDivElement | null>(null);
  const started = useRef(false);

  // Today's section, or the next one when today has none.
  const target = sections.find((section) => section.day >= today)?.day ?? null;
  const scrollToToday = (behavior: ScrollBehavior = 'smooth') => {
    const element = target ? anchors.current.get(target) : null;
    if (element && scroller.current)
      scroller.current.scrollTo({ top: element.offsetTop - scroller.current.offsetTop, behavior });
  };
  useEffect(() => {
    if (started.current || isLoading || sections.length === 0) return;
    started.current = true;
    scrollToToday('auto');
  });

  if (isLoading)
    return (
      <Stack gap={8}>
        {Array.from({ length: 3 }, (_, i) => (
          <Skeleton key={i} h={CLASS_CARD_HEIGHT[cards.design] - 8} radius="md" />
        ))}
      </Stack>
    );

  return (
    <Box data-testid="enrollments-tab">
      <Box
        ref={scroller}
        style={{ height: 'calc(100dvh - 220px)', minHeight: 320, overflowY: 'auto', position: 'relative' }}
      >
        {hasPastItems && (
          <UnstyledButton
            onClick={() => setLoadPastDays((days) => days + PAST_DAYS_STEP)}
            py="xs"
            w="100%"
            ta="center"
            data-testid="load-past"
          >
            <Text size="sm" c="blue">
              {t('enrolledList.loadPast')}
            </Text>
          </UnstyledButton>
        )}
        {sections.length === 0 && (
          <Text c="dimmed" ta="center" py="xl" data-testid="enrollments-empty">
            {t('enrolledList.emptyStudent')}
          </Text>
        )}
        {sections.map((section) => (
          <Box
            key={section.day}
            ref={(element: HTMLDivElement | null) => {
              if (element) anchors.current.set(section.day, element);
              else anchors.current.delete(section.day);
            }}
            data-testid="enrolled-section"
            data-day={section.day}
          >
            <Text
              fw={700}
              py={6}
              c={section.isPast ? 'dimmed' : undefined}
              style={{ position: 'sticky', top: 0, zIndex: 1, background: 'var(--mantine-color-body)' }}
            >
              {section.day === today ? `${t('enrolledList.today')} · ${section.title}` : section.title}
            </Text>
            <Stack gap={8} pb="sm">
              {section.items.map((item) => (
                <Box key={item.id} h={CLASS_CARD_HEIGHT[cards.design]}>
                  <ClassItem
                    item={item}
                    state={cards.stateOf(item)}
                    design={cards.design}
                    locked={cards.isLocked(item)}
                    onOpen={cards.onOpen}
                    onJoin={cards.onJoin}
                  />
                </Box>
              ))}
            </Stack>
          </Box>
        ))}
      </Box>
      {target && (
        <Affix position={{ bottom: 24, right: 24 }}>
          <Button
            radius="xl"
            leftSection={<Icon name="today" size={18} />}
            onClick={() => scrollToToday()}
            data-testid="enrolled-today"
          >
            {t('enrolledList.todayButton')}
          </Button>
        </Affix>
      )}
    </Box>
  );
}

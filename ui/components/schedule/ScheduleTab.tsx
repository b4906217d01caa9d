import { ActionIcon, Box, Button, Group, SegmentedControl, Stack, Switch, Text } from '@mantine/core';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Icon } from '@/components/Icon';
import { DayView } from '@/components/schedule/DayView';
import { MonthView } from '@/components/schedule/MonthView';
import { useScheduleCards } from '@/components/schedule/useScheduleCards';
import { effectiveViewMode } from '@/components/schedule/viewMode';
import { WeekView } from '@/components/schedule/WeekView';
import { useDesignStore, type HomeViewMode } from '@/stores/designStore';
import { localDayText } from '@/utils/schedule/windows';
import { dayNumberOf, dayTextOf, deviceTimeZone } from '@/utils/schedule/zoneTime';

const todayText = () => localDayText(new Date(), deviceTimeZone());

function shiftMonth(day: string, delta: number): string {
  const [year, month] = day.split('-').map(Number);
  const date = new Date(Date.UTC(year, month - 1 + delta, 1));
  return date.toISOString().slice(0, 10);
}

/** Today, kept current when the user comes back to the app. */
function useToday(): string {
  const [today, setToday] = useState(todayText);
  useEffect(() => {
    const check = () => {
      if (document.visibilityState === 'visible') setToday(todayText());
    };
    document.addEventListener('visibilitychange', check);
    window.addEventListener('focus', check);
    return () => {
      document.removeEventListener('visibilitychange', check);
      window.removeEventListener('focus', check);
    };
  }, []);
  return today;
}

/** The schedule tab: day, week or month of the current academy, with today and the filter. */
export function ScheduleTab() {
  const { t, i18n } = useTranslation('classes');
  const cards = useScheduleCards();
  const design = useDesignStore();
  const today = useToday();
  // A return on a new day brings the pager, the week and the month back to today.
  const [shown, setShown] = useState({ today, day: today, anchor: today });
  if (shown.today !== today) setShown({ today, day: today, anchor: today });
  const { day, anchor } = shown;
  const setDay = (next: string) => setShown((current) => ({ ...current, day: next }));
  const setAnchor = (change: (current: string) => string) =>
    setShown((current) => ({ ...current, anchor: change(current.anchor) }));
  const mode = effectiveViewMode({
    homeViewMode: design.homeViewMode,
    hasSetHomeViewMode: design.hasSetHomeViewMode,
    teaches: cards.teaches,
  });
  const step = (delta: number) =>
    setAnchor((current) =>
      mode === 'month' ? shiftMonth(current, delta) : dayTextOf(dayNumberOf(current) + 7 * delta),
    );
  const goToday = () => setShown({ today, day: today, anchor: today });

  return (
    <Box>
      {/* Until the preferences are read back, the schedule would flash the wrong view. */}
      {design.isHydrated && (
        <Stack gap="sm" data-testid="schedule-tab" data-mode={mode}>
          <Group justify="space-between" wrap="wrap" gap="xs">
            <SegmentedControl
              size="xs"
              value={mode}
              onChange={(value) => design.setHomeViewMode(value as HomeViewMode)}
              data={[
                { value: 'day', label: t('schedule.viewModes.day') },
                { value: 'week', label: t('schedule.viewModes.week') },
                { value: 'month', label: t('schedule.viewModes.month') },
              ]}
              data-testid="view-mode"
            />
            <Group gap="xs" wrap="nowrap">
              {mode !== 'day' && (
                <ActionIcon variant="subtle" onClick={() => step(-1)} aria-label={t('schedule.previous')}>
                  <Icon name="chevron_left" size={20} />
                </ActionIcon>
              )}
              <Button size="compact-sm" variant="light" onClick={goToday} data-testid="schedule-today">
                {t('schedule.today')}
              </Button>
              {mode !== 'day' && (
                <ActionIcon variant="subtle" onClick={() => step(1)} aria-label={t('schedule.next')}>
                  <Icon name="chevron_right" size={20} />
                </ActionIcon>
              )}
            </Group>
            {cards.isStudent && (
              <Switch
                size="xs"
                checked={design.showSubscribedCoursesOnly}
                onChange={(event) => design.setShowSubscribedCoursesOnly(event.currentTarget.checked)}
                label={t('schedule.subscribedOnly')}
                data-testid="subscription-filter"
              />
            )}
          </Group>
          {mode !== 'day' && (
            <Text size="sm" fw={600} data-testid="schedule-period">
              {new Intl.DateTimeFormat(i18n.language, {
                month: 'long',
                year: 'numeric',
                timeZone: 'UTC',
              }).format(new Date(`${anchor}T12:00:00Z`))}
            </Text>
          )}
          {mode === 'day' && <DayView cards={cards} today={today} day={day} onDayChange={setDay} />}
          {mode === 'week' && <WeekView cards={cards} today={today} anchor={anchor} />}
          {mode === 'month' && <MonthView cards={cards} today={today} anchor={anchor} />}
        </Stack>
      )}
    </Box>
  );
}

import { ActionIcon, Box, Group, SimpleGrid, Text } from '@mantine/core';
import { addMonths, format, startOfMonth } from 'date-fns';
import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Icon } from '@/components/Icon';
import { getLanguageDateLocale } from '@/utils/dateLocale';
import { formatLocaleTime } from '@/utils/dateFormat';
import {
  firstOccurrenceByDay,
  previewOccurrences,
  previewTitle,
  previewWeekStart,
  type RuleDraft,
} from '@/utils/recurrence/rulePreview';
import { monthGridDays } from '@/utils/schedule/windows';

/** The month grid of the classes the rule being edited would schedule. */
export function RulePreviewCalendar({ draft, compact }: { draft: RuleDraft | null; compact: boolean }) {
  const { t, i18n } = useTranslation('classes');
  const [month, setMonth] = useState(() => startOfMonth(draft ? new Date(draft.start_date) : new Date()));
  const weekStart = previewWeekStart(i18n.language);
  const locale = getLanguageDateLocale(i18n.language);
  const occurrences = useMemo(() => (draft ? previewOccurrences(draft, month) : []), [draft, month]);
  const byDay = useMemo(() => firstOccurrenceByDay(occurrences), [occurrences]);
  const days = monthGridDays(format(month, 'yyyy-MM-dd'), weekStart);
  const monthKey = format(month, 'yyyy-MM');
  const today = format(new Date(), 'yyyy-MM-dd');
  const weekdayNames = days
    .slice(0, 7)
    .map((day) => format(new Date(`${day}T12:00:00`), 'EEEEEE', { locale }));

  return (
    <Box data-testid="rule-preview">
      <Group justify="space-between" mb="xs">
        <ActionIcon
          variant="subtle"
          aria-label={t('form.preview.previous')}
          onClick={() => setMonth((shown) => addMonths(shown, -1))}
        >
          <Icon name="chevron_left" size={20} />
        </ActionIcon>
        <Text fw={600} tt="capitalize" data-testid="rule-preview-month">
          {format(month, 'LLLL yyyy', { locale })}
        </Text>
        <ActionIcon
          variant="subtle"
          aria-label={t('form.preview.next')}
          onClick={() => setMonth((shown) => addMonths(shown, 1))}
        >
          <Icon name="chevron_right" size={20} />
        </ActionIcon>
      </Group>
      <SimpleGrid cols={7} spacing={2} verticalSpacing={2}>
        {weekdayNames.map((name, index) => (
          <Text key={index} size="xs" c="dimmed" ta="center" tt="capitalize">
            {name}
          </Text>
        ))}
        {days.map((day) => {
          const occurrence = byDay.get(day);
          const inMonth = day.startsWith(monthKey);
          return (
            <Box
              key={day}
              data-testid={occurrence ? `rule-preview-day-${day}` : undefined}
              p={4}
              mih={compact ? 34 : 52}
              style={{
                borderRadius: 6,
                opacity: inMonth ? 1 : 0.4,
                border:
                  day === today ? '1px solid var(--mantine-primary-color-filled)' : '1px solid transparent',
                background: occurrence ? 'var(--mantine-primary-color-light)' : undefined,
              }}
            >
              <Text size="xs" fw={day === today ? 700 : 400}>
                {Number(day.slice(8))}
              </Text>
              {occurrence &&
                (compact ? (
                  <Box
                    w={6}
                    h={6}
                    mx="auto"
                    style={{ borderRadius: 3, background: 'var(--mantine-primary-color-filled)' }}
                  />
                ) : (
                  <Text size="10px" lh={1.2} lineClamp={2}>
                    {formatLocaleTime(occurrence.start_date)} {previewTitle(occurrence.title)}
                  </Text>
                ))}
            </Box>
          );
        })}
      </SimpleGrid>
      {occurrences.length === 0 && (
        <Text size="sm" c="dimmed" ta="center" mt="xs">
          {t('form.preview.noOccurrences')}
        </Text>
      )}
    </Box>
  );
}

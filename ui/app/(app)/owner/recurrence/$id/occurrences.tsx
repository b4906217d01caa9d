import { Badge, Center, Chip, Group, Loader, Paper, Stack, Text, Title, UnstyledButton } from '@mantine/core';
import { createFileRoute, useRouter } from '@tanstack/react-router';
import { format } from 'date-fns';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useClassesByRule, useOwnerRecurrenceRules } from '@/hooks/classes/useClassQueries';
import { useResponsiveLayout } from '@/hooks/navigation/useResponsiveLayout';
import { useActiveAcademyId } from '@/stores/profileStore';
import { getLanguageDateLocale } from '@/utils/dateLocale';
import { formatRecurrencePattern, formatRecurrenceSummary } from '@/utils/recurrence/texts';
import { getClassDate, isFutureClass, sortClasses } from '@/utils/schedule/ownerClasses';

export const Route = createFileRoute('/(app)/owner/recurrence/$id/occurrences')({
  staticData: { title: 'ownerClasses' },
  component: RuleOccurrencesScreen,
});

type Period = 'all' | 'future' | 'past';

/** The classes stored so far for one rule. */
function RuleOccurrencesScreen() {
  const { t, i18n } = useTranslation(['owner', 'common']);
  const { id } = Route.useParams();
  const router = useRouter();
  const { isMobile } = useResponsiveLayout();
  const academyId = useActiveAcademyId();
  const ruleId = Number(id);
  const rules = useOwnerRecurrenceRules(academyId);
  const classes = useClassesByRule(academyId, Number.isInteger(ruleId) ? ruleId : null);
  const [period, setPeriod] = useState<Period>('all');
  const locale = getLanguageDateLocale(i18n.language);

  if (rules.isPending)
    return (
      <Center py="xl">
        <Loader />
      </Center>
    );
  const rule = rules.data?.find((entry) => entry.id === ruleId);
  if (!rule)
    return (
      <Center py="xl">
        <Text c="dimmed">{t('recurrenceOccurrences.notFound')}</Text>
      </Center>
    );
  const all = sortClasses(classes.data ?? [], 'date-asc');
  const future = all.filter((cls) => isFutureClass(cls));
  const past = all.filter((cls) => !isFutureClass(cls));
  const shown = { all, future, past }[period];

  return (
    <Stack gap="md" p={isMobile ? 'sm' : 'lg'} maw={860} mx="auto" w="100%">
      <Stack gap={2}>
        <Title order={2}>{rule.title}</Title>
        <Text>{formatRecurrencePattern(rule, t)}</Text>
        <Text size="sm" c="dimmed">
          {formatRecurrenceSummary(rule, t, i18n.language)}
        </Text>
      </Stack>
      <Chip.Group value={period} onChange={(value) => setPeriod(value as Period)}>
        <Group gap={6}>
          {(['all', 'future', 'past'] as const).map((entry) => (
            <Chip key={entry} value={entry} size="sm">
              {t(`recurrenceOccurrences.chips.${entry}`, { count: { all, future, past }[entry].length })}
            </Chip>
          ))}
        </Group>
      </Chip.Group>
      {classes.isPending ? (
        <Center py="lg">
          <Loader size="sm" />
        </Center>
      ) : shown.length === 0 ? (
        <Text c="dimmed">{t('createdClasses.noClasses')}</Text>
      ) : (
        <Stack gap="xs">
          {shown.map((cls) => {
            const date = getClassDate(cls);
            return (
              <UnstyledButton
                key={cls.id}
                onClick={() =>
                  void router.navigate({ to: '/owner/classes/$id', params: { id: String(cls.id) } })
                }
              >
                <Paper withBorder p="sm" radius="md">
                  <Group justify="space-between">
                    <Text tt="capitalize">
                      {date ? format(date, 'EEEE dd MMMM yyyy HH:mm', { locale }) : '—'}
                    </Text>
                    {cls.status && cls.status !== 'normal' && (
                      <Badge color={cls.status === 'canceled' ? 'red' : 'orange'}>
                        {t(`createdClasses.badge.${cls.status}`)}
                      </Badge>
                    )}
                  </Group>
                </Paper>
              </UnstyledButton>
            );
          })}
        </Stack>
      )}
    </Stack>
  );
}

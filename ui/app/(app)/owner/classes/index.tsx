import {
  Button,
  Center,
  Group,
  Loader,
  SegmentedControl,
  SimpleGrid,
  Stack,
  Text,
  Title,
} from '@mantine/core';
import { createFileRoute, Navigate, useRouter } from '@tanstack/react-router';
import { useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { OwnerClassList } from '@/components/classes/OwnerClassList';
import { ownerTimetable, ownerWindow, type OwnerRow } from '@/components/classes/ownerTimetable';
import { RuleCard, type RuleActions } from '@/components/classes/RuleCard';
import { RulesTable } from '@/components/classes/RulesTable';
import { useConfirmRuleDeletion } from '@/components/classes/useConfirmRuleDeletion';
import { Icon } from '@/components/Icon';
import { useCreateClassFromRecurrence } from '@/hooks/classes/useClassMutations';
import { useOwnerClasses, useOwnerRecurrenceRules } from '@/hooks/classes/useClassQueries';
import { useResponsiveLayout } from '@/hooks/navigation/useResponsiveLayout';
import { useSidebarCollapsed } from '@/hooks/navigation/useSidebarCollapsed';
import { toast } from '@/lib/toast';
import type { RecurrenceRule } from '@/services/classTypes';
import { useOwnerClassesStore } from '@/stores/ownerClassesStore';
import { useIsAcademyOwner } from '@/stores/profileRoles';
import { useActiveAcademy, useActiveAcademyId } from '@/stores/profileStore';
import { isOccurrence } from '@/utils/recurrence/merge';
import { sortRulesByTitle, sortRulesByWeekday } from '@/utils/recurrence/ruleOrder';

const WIDE_CONTENT_MIN_WIDTH = 1535;

export const Route = createFileRoute('/(app)/owner/classes/')({
  staticData: {
    title: 'ownerClasses',
    ownerMenu: { section: 'content', key: 'classes', icon: 'event', order: 10, audience: 'academyOwners' },
  },
  validateSearch: (search: Record<string, unknown>): { from?: 'dashboard' } =>
    search.from === 'dashboard' ? { from: 'dashboard' } : {},
  component: OwnerClassesScreen,
});

function OwnerClassesScreen() {
  const isOwner = useIsAcademyOwner();
  if (!isOwner) return <Navigate to="/owner" replace />;
  return <OwnerClasses />;
}

/** The academy's recurrence rules and the classes they and the owner scheduled. */
function OwnerClasses() {
  const { t } = useTranslation(['owner', 'classes']);
  const router = useRouter();
  const { from } = Route.useSearch();
  const { isMobile, isDesktop, width } = useResponsiveLayout();
  const { setCollapsed } = useSidebarCollapsed();
  const academyId = useActiveAcademyId();
  const academy = useActiveAcademy();
  const rules = useOwnerRecurrenceRules(academyId);
  const { filters, sortBy } = useOwnerClassesStore();
  const stored = useOwnerClasses(academyId, filters, sortBy);
  const createClass = useCreateClassFromRecurrence(academyId);
  const confirmDeletion = useConfirmRuleDeletion(academyId);
  const [cardOrder, setCardOrder] = useState<'weekday' | 'title'>('weekday');

  // The rules table needs the room the side bar takes.
  useEffect(() => {
    if (isDesktop && width < WIDE_CONTENT_MIN_WIDTH) setCollapsed(true);
    // Only on opening: the user may expand it again.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const ruleList = useMemo(() => rules.data ?? [], [rules.data]);
  const timetable = useMemo(
    () => ownerTimetable(ruleList, stored.all, filters, sortBy),
    [ruleList, stored.all, filters, sortBy],
  );
  const window = ownerWindow(filters);

  const actions: RuleActions = {
    onOpen: (rule) =>
      void router.navigate({ to: '/owner/recurrence/$id/occurrences', params: { id: String(rule.id) } }),
    onEdit: (rule) =>
      void router.navigate({ to: '/class-form', search: { ruleId: rule.id, isEdit: 'true' } } as never),
    onDelete: (rule: RecurrenceRule) => confirmDeletion(rule),
  };

  const openClass = (row: OwnerRow) => {
    const item = row.item;
    if (!isOccurrence(item)) {
      void router.navigate({ to: '/owner/classes/$id', params: { id: String(item.id) } });
      return;
    }
    // A scheduled class is stored once somebody acts on it.
    createClass.mutate(
      { ruleId: item.recurrence_rule_id, classDate: item.start_date },
      {
        onSuccess: (cls) =>
          void router.navigate({ to: '/owner/classes/$id', params: { id: String(cls.id) } }),
        onError: (error) => toast.error(t('classes:courseData.createErrorTitle'), error.message),
      },
    );
  };

  const orderedCards = cardOrder === 'weekday' ? sortRulesByWeekday(ruleList) : sortRulesByTitle(ruleList);

  let rulesView;
  if (rules.isPending)
    rulesView = (
      <Center py="lg">
        <Loader />
      </Center>
    );
  else if (rules.isError) rulesView = <Text c="red">{rules.error.message}</Text>;
  else if (ruleList.length === 0) rulesView = <Text c="dimmed">{t('classes.empty')}</Text>;
  else if (isDesktop) rulesView = <RulesTable rules={ruleList} actions={actions} />;
  else
    rulesView = (
      <Stack gap="xs">
        <SegmentedControl
          size="xs"
          data={[
            { value: 'weekday', label: t('classes.order.weekday') },
            { value: 'title', label: t('classes.order.title') },
          ]}
          value={cardOrder}
          onChange={(value) => setCardOrder(value as 'weekday' | 'title')}
        />
        <SimpleGrid cols={isMobile ? 1 : 2} spacing="sm">
          {orderedCards.map((rule) => (
            <RuleCard key={rule.id} rule={rule} actions={actions} />
          ))}
        </SimpleGrid>
      </Stack>
    );

  return (
    <Stack gap="md" p={isMobile ? 'sm' : 'lg'} w="100%">
      {from === 'dashboard' && (
        <Group>
          <Button
            variant="subtle"
            leftSection={<Icon name="arrow_back" size={18} />}
            onClick={() => router.history.back()}
          >
            {t('classes.back')}
          </Button>
        </Group>
      )}
      <Group justify="space-between" wrap="nowrap">
        <Stack gap={0}>
          <Title order={2}>{t('classes.title')}</Title>
          <Text size="sm" c="dimmed" data-testid="rules-count">
            {t('classes.count', { count: ruleList.length })}
          </Text>
        </Stack>
        <Button
          leftSection={<Icon name="add" size={18} />}
          onClick={() => void router.navigate({ to: '/class-form' })}
          data-testid="new-class"
        >
          {t('classes.newClass')}
        </Button>
      </Group>
      {rulesView}
      <Title order={3} mt="md">
        {t('classes.classesTitle')}
      </Title>
      {stored.isError ? (
        <Text c="red">{stored.error.message}</Text>
      ) : (
        <OwnerClassList
          timetable={timetable}
          firstDay={window.firstDay}
          sports={academy?.sports ?? []}
          onOpen={openClass}
        />
      )}
    </Stack>
  );
}

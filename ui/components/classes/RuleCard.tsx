import { ActionIcon, Avatar, Badge, Group, Paper, Stack, Text, Tooltip, UnstyledButton } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import { AutoEnrollButton } from '@/components/course/AutoEnrollButton';
import { Icon } from '@/components/Icon';
import type { RecurrenceRule } from '@/services/classTypes';
import { ruleProfessorName } from '@/utils/recurrence/ruleOrder';
import { formatRecurrencePattern, formatRecurrenceTimeRange, isRuleActive } from '@/utils/recurrence/texts';

export interface RuleActions {
  onOpen(rule: RecurrenceRule): void;
  onEdit(rule: RecurrenceRule): void;
  onDelete(rule: RecurrenceRule): void;
}

/** What a rule's card and table row show besides its title. */
export function useRuleTexts() {
  const { t } = useTranslation(['owner', 'classes', 'common']);
  return {
    pattern: (rule: RecurrenceRule) => formatRecurrencePattern(rule, t),
    professor: (rule: RecurrenceRule) => ruleProfessorName(rule) || t('classes:display.noProfessor'),
    // Plans are not linked to rules yet: a rule that needs a subscription has none.
    subscription: (rule: RecurrenceRule) =>
      rule.need_subscription ? t('owner:recurrenceRuleCard.subscriptionNoProducts') : null,
    status: (rule: RecurrenceRule) =>
      isRuleActive(rule) ? t('owner:classes.status.active') : t('owner:classes.status.finished'),
  };
}

export function RuleCard({ rule, actions }: { rule: RecurrenceRule; actions: RuleActions }) {
  const { t } = useTranslation(['owner', 'classes', 'common']);
  const texts = useRuleTexts();
  const active = isRuleActive(rule);
  const subscription = texts.subscription(rule);
  return (
    <Paper
      withBorder
      radius="md"
      p="md"
      data-testid={`rule-card-${rule.id}`}
      style={{ opacity: active ? 1 : 0.7 }}
    >
      <Stack gap={6}>
        <Group justify="space-between" wrap="nowrap" align="flex-start">
          <UnstyledButton onClick={() => actions.onOpen(rule)} style={{ minWidth: 0 }}>
            <Text fw={700} truncate>
              {rule.title}
            </Text>
          </UnstyledButton>
          <Group gap={4} wrap="nowrap">
            <AutoEnrollButton rule={rule} />
            <Tooltip label={t('owner:recurrenceRuleCard.actions.edit')}>
              <ActionIcon
                variant="subtle"
                aria-label={t('owner:recurrenceRuleCard.actions.edit')}
                onClick={() => actions.onEdit(rule)}
              >
                <Icon name="edit" size={20} />
              </ActionIcon>
            </Tooltip>
            <Tooltip label={t('owner:recurrenceRuleCard.actions.delete')}>
              <ActionIcon
                variant="subtle"
                color="red"
                aria-label={t('owner:recurrenceRuleCard.actions.delete')}
                onClick={() => actions.onDelete(rule)}
              >
                <Icon name="delete" size={20} />
              </ActionIcon>
            </Tooltip>
          </Group>
        </Group>
        <Text size="sm" data-testid="rule-card-pattern">
          {texts.pattern(rule)}
        </Text>
        <Group gap="xs">
          <Badge variant="light" leftSection={<Icon name="schedule" size={14} />}>
            {formatRecurrenceTimeRange(rule)}
          </Badge>
          {rule.difficulty && <Badge variant="outline">{t(`common:difficulty.${rule.difficulty}`)}</Badge>}
          {!active && <Badge color="gray">{t('owner:classes.status.finished')}</Badge>}
        </Group>
        {subscription && (
          <Text size="xs" c="dimmed">
            {subscription}
          </Text>
        )}
        {rule.address?.name && (
          <Group gap={4}>
            <Icon name="place" size={16} />
            <Text size="sm">{rule.address.name}</Text>
          </Group>
        )}
        <Group gap={4}>
          <Icon name="person" size={16} />
          <Text size="sm">{texts.professor(rule)}</Text>
        </Group>
        {(rule.assistants?.length ?? 0) > 0 && (
          <Avatar.Group>
            {(rule.assistants ?? []).map((assistant) => {
              const name = `${assistant.firstName ?? ''} ${assistant.lastName ?? ''}`.trim();
              return (
                <Avatar
                  key={assistant.userId ?? assistant.id}
                  src={assistant.profilePictureUrl}
                  name={name}
                  size="sm"
                />
              );
            })}
          </Avatar.Group>
        )}
      </Stack>
    </Paper>
  );
}

import { ActionIcon, Group, Table, Text, UnstyledButton } from '@mantine/core';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { AutoEnrollButton } from '@/components/course/AutoEnrollButton';
import { Icon } from '@/components/Icon';
import { useRuleTexts, type RuleActions } from '@/components/classes/RuleCard';
import type { RecurrenceRule } from '@/services/classTypes';
import {
  nextRuleTableSort,
  sortRulesForTable,
  type RuleTableColumn,
  type RuleTableSort,
} from '@/utils/recurrence/ruleOrder';
import {
  DEFAULT_RULE_DURATION_MIN,
  formatRecurrenceTimeRange,
  formatShortRecurrence,
} from '@/utils/recurrence/texts';

const COLUMNS: { column: RuleTableColumn; key: string }[] = [
  { column: 'title', key: 'title' },
  { column: 'sport', key: 'sport' },
  { column: 'recurrence', key: 'recurrence' },
  { column: 'time', key: 'time' },
  { column: 'duration', key: 'duration' },
  { column: 'professor', key: 'professor' },
  { column: 'address', key: 'location' },
  { column: 'status', key: 'status' },
];

/** The rules on wide screens: one sortable column at a time. */
export function RulesTable({ rules, actions }: { rules: readonly RecurrenceRule[]; actions: RuleActions }) {
  const { t } = useTranslation(['owner', 'common']);
  const texts = useRuleTexts();
  const [sort, setSort] = useState<RuleTableSort>({ column: 'recurrence', direction: 'asc' });
  const sorted = sortRulesForTable(rules, sort);
  return (
    <Table highlightOnHover verticalSpacing="xs" data-testid="rules-table">
      <Table.Thead>
        <Table.Tr>
          {COLUMNS.map(({ column, key }) => (
            <Table.Th key={column}>
              <UnstyledButton onClick={() => setSort((current) => nextRuleTableSort(current, column))}>
                <Group gap={2} wrap="nowrap">
                  <Text size="sm" fw={600}>
                    {t(`owner:classes.table.columns.${key}`)}
                  </Text>
                  {sort.column === column && (
                    <Icon name={sort.direction === 'asc' ? 'arrow_upward' : 'arrow_downward'} size={14} />
                  )}
                </Group>
              </UnstyledButton>
            </Table.Th>
          ))}
          <Table.Th>{t('owner:classes.table.columns.actions')}</Table.Th>
        </Table.Tr>
      </Table.Thead>
      <Table.Tbody>
        {sorted.map((rule) => (
          <Table.Tr key={rule.id} data-testid={`rule-row-${rule.id}`}>
            <Table.Td>
              <UnstyledButton onClick={() => actions.onOpen(rule)}>
                <Text size="sm" fw={600}>
                  {rule.title}
                </Text>
              </UnstyledButton>
            </Table.Td>
            <Table.Td>{rule.sport?.name ?? '—'}</Table.Td>
            <Table.Td title={texts.pattern(rule)}>{formatShortRecurrence(rule, t)}</Table.Td>
            <Table.Td>{formatRecurrenceTimeRange(rule)}</Table.Td>
            <Table.Td>{rule.duration_min ?? DEFAULT_RULE_DURATION_MIN} min</Table.Td>
            <Table.Td>{texts.professor(rule)}</Table.Td>
            <Table.Td>{rule.address?.name ?? '—'}</Table.Td>
            <Table.Td>{texts.status(rule)}</Table.Td>
            <Table.Td>
              <Group gap={2} wrap="nowrap">
                <AutoEnrollButton rule={rule} />
                <ActionIcon
                  variant="subtle"
                  aria-label={t('owner:recurrenceRuleCard.actions.edit')}
                  onClick={() => actions.onEdit(rule)}
                >
                  <Icon name="edit" size={18} />
                </ActionIcon>
                <ActionIcon
                  variant="subtle"
                  color="red"
                  aria-label={t('owner:recurrenceRuleCard.actions.delete')}
                  onClick={() => actions.onDelete(rule)}
                >
                  <Icon name="delete" size={18} />
                </ActionIcon>
              </Group>
            </Table.Td>
          </Table.Tr>
        ))}
      </Table.Tbody>
    </Table>
  );
}

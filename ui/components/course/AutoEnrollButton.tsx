import { ActionIcon, Tooltip } from '@mantine/core';
import { useRouter } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';
import { Icon } from '@/components/Icon';
import type { RecurrenceRule } from '@/services/classTypes';

/** Opens the rule's auto-enrolment list. */
export function AutoEnrollButton({ rule }: { rule: RecurrenceRule }) {
  const { t } = useTranslation('classes');
  const router = useRouter();
  const label = t('autoEnroll.open');
  return (
    <Tooltip label={label}>
      <ActionIcon
        variant="subtle"
        aria-label={label}
        data-testid={`rule-auto-enroll-${rule.id}`}
        onClick={() =>
          void router.navigate({
            to: '/auto-enroll',
            search: {
              ruleId: rule.id,
              academyId: rule.academy_id,
              ruleTitle: rule.title,
              maxCapacity: rule.max_capacity ?? undefined,
            },
          } as never)
        }
      >
        <Icon name="group_add" size={20} />
      </ActionIcon>
    </Tooltip>
  );
}

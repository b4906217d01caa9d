import { CONDITION_OPTIONS, isConditionValue, type ConditionValue } from '@/services/sportRecordsApi';

/** How each condition is drawn: its icon and its theme colour. */
export const CONDITION_LOOK: Record<ConditionValue, { icon: string; color: string }> = {
  healthy: { icon: 'battery_full', color: 'green' },
  top_condition: { icon: 'bolt', color: 'blue' },
  tired: { icon: 'battery_3_bar', color: 'orange' },
  very_tired: { icon: 'battery_alert', color: 'red' },
  injured: { icon: 'healing', color: 'red' },
  sick: { icon: 'medical_services', color: 'orange' },
};

export { CONDITION_OPTIONS, isConditionValue };

export const conditionColor = (value: ConditionValue) =>
  `var(--mantine-color-${CONDITION_LOOK[value].color}-6)`;

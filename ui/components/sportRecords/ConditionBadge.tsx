import { Group, Text, UnstyledButton } from '@mantine/core';
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Icon } from '@/components/Icon';
import { CONDITION_LOOK, conditionColor, isConditionValue } from './conditions';

type Size = 'small' | 'medium' | 'overlay-small' | 'overlay-medium' | 'overlay-large';

const OVERLAY: Record<string, { circle: number; icon: number; border: number }> = {
  'overlay-small': { circle: 20, icon: 11, border: 2 },
  'overlay-medium': { circle: 28, icon: 14, border: 2.5 },
  'overlay-large': { circle: 36, icon: 16, border: 3 },
};

/** A member's condition: nothing without one; inline with its label, or a disc over an avatar. */
export function ConditionBadge({
  condition,
  size = 'small',
  withLabel = false,
}: {
  condition: string | null | undefined;
  size?: Size;
  withLabel?: boolean;
}) {
  const { t } = useTranslation('common');
  if (!isConditionValue(condition)) return null;
  const look = CONDITION_LOOK[condition];
  const color = conditionColor(condition);
  const label = t(`condition.values.${condition}`);
  const overlay = OVERLAY[size];
  if (overlay)
    return (
      <span
        role="img"
        aria-label={label}
        title={label}
        data-testid="condition-badge"
        data-condition={condition}
        style={{
          display: 'inline-flex',
          alignItems: 'center',
          justifyContent: 'center',
          width: overlay.circle,
          height: overlay.circle,
          borderRadius: '50%',
          background: color,
          border: `${overlay.border}px solid white`,
          color: 'white',
          boxSizing: 'border-box',
        }}
      >
        <Icon name={look.icon} size={overlay.icon} color="white" />
      </span>
    );
  const medium = size === 'medium';
  return (
    <Group gap={4} wrap="nowrap" data-testid="condition-badge" data-condition={condition} title={label}>
      <Icon name={look.icon} size={medium ? 18 : 14} color={color} />
      {(medium || withLabel) && (
        <Text size={medium ? 'sm' : 'xs'} c={color}>
          {label}
        </Text>
      )}
    </Group>
  );
}

/** An avatar with the member's condition in its lower right corner. */
export function WithConditionBadge({
  condition,
  size = 'overlay-medium',
  children,
  onPress,
}: {
  condition: string | null | undefined;
  size?: 'overlay-small' | 'overlay-medium' | 'overlay-large';
  children: ReactNode;
  onPress?: () => void;
}) {
  return (
    <div style={{ position: 'relative', display: 'inline-block', flexShrink: 0 }}>
      {children}
      {isConditionValue(condition) && (
        <span style={{ position: 'absolute', right: -2, bottom: -2, lineHeight: 0 }}>
          {onPress ? (
            <UnstyledButton onClick={onPress} style={{ lineHeight: 0 }}>
              <ConditionBadge condition={condition} size={size} />
            </UnstyledButton>
          ) : (
            <ConditionBadge condition={condition} size={size} />
          )}
        </span>
      )}
    </div>
  );
}

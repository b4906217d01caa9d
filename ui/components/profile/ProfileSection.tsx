import { Group, Paper, Stack, Text, Title, UnstyledButton } from '@mantine/core';
import type { ReactNode } from 'react';
import { Icon } from '@/components/Icon';

/** One titled card of the account hub. */
export function ProfileSection({
  title,
  children,
  testId,
}: {
  title?: ReactNode;
  children: ReactNode;
  testId?: string;
}) {
  return (
    <Stack gap={6} data-testid={testId}>
      {title && (
        <Title order={4} px={4}>
          {title}
        </Title>
      )}
      <Paper withBorder radius="md" style={{ overflow: 'hidden' }}>
        <Stack gap={0}>{children}</Stack>
      </Paper>
    </Stack>
  );
}

/**
 * A line of a section: icon, label and value, or an action when `onPress` is given. Values
 * marked `selectable` can be copied with the mouse.
 */
export function ProfileRow({
  icon,
  label,
  value,
  right,
  onPress,
  selectable,
  color,
  testId,
}: {
  icon: string;
  label: ReactNode;
  value?: ReactNode;
  right?: ReactNode;
  onPress?: () => void;
  selectable?: boolean;
  color?: string;
  testId?: string;
}) {
  const body = (
    <Group
      gap="sm"
      wrap="nowrap"
      px="md"
      py="sm"
      style={{ borderBottom: '1px solid var(--mantine-color-default-border)' }}
    >
      <Icon name={icon} size={20} color={color ?? 'var(--mantine-color-dimmed)'} />
      <Stack gap={0} style={{ flex: 1, minWidth: 0 }}>
        <Text
          size="sm"
          c={color ?? (value === undefined ? undefined : 'dimmed')}
          fw={value === undefined ? 500 : 400}
        >
          {label}
        </Text>
        {value !== undefined && (
          <Text
            component="div"
            style={{ overflowWrap: 'anywhere', userSelect: selectable ? 'text' : undefined }}
            data-testid={testId}
          >
            {value}
          </Text>
        )}
      </Stack>
      {right}
      {onPress && !right && <Icon name="chevron_right" size={20} color="var(--mantine-color-dimmed)" />}
    </Group>
  );
  if (!onPress) return body;
  return (
    <UnstyledButton onClick={onPress} w="100%" data-testid={value === undefined ? testId : undefined}>
      {body}
    </UnstyledButton>
  );
}

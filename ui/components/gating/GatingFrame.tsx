import { Paper, Stack, Text, ThemeIcon, Title } from '@mantine/core';
import type { ReactNode } from 'react';
import { Icon } from '@/components/Icon';

/** The common shape of the views shown in place of an academy screen: icon, title, text, actions. */
export function GatingFrame({
  icon,
  color,
  title,
  children,
  testId,
}: {
  icon: string;
  color: string;
  title: string;
  children?: ReactNode;
  testId: string;
}) {
  return (
    <Paper
      withBorder
      radius="lg"
      p={{ base: 'lg', sm: 'xl' }}
      maw={560}
      mx="auto"
      w="100%"
      data-testid={testId}
    >
      <Stack align="center" gap="md" ta="center">
        <ThemeIcon size={72} radius="xl" variant="light" color={color}>
          <Icon name={icon} size={40} />
        </ThemeIcon>
        <Title order={2}>{title}</Title>
        {children}
      </Stack>
    </Paper>
  );
}

export function GatingText({ children }: { children: ReactNode }) {
  return (
    <Text c="dimmed" maw={440}>
      {children}
    </Text>
  );
}

import { Button, Loader, Stack, Text, Title } from '@mantine/core';
import { Link } from '@tanstack/react-router';
import type { ReactNode } from 'react';
import { Icon } from '@/components/Icon';

interface MessagePanelProps {
  tone: 'success' | 'error' | 'waiting';
  title: string;
  message?: ReactNode;
  action?: { label: string; to: string };
}

const ICONS = { success: ['check_circle', 'green.7'], error: ['error', 'red.7'], waiting: ['', ''] } as const;

/** The outcome of a link or form on the sign-in screens: an icon, a title, a sentence and one way on. */
export function MessagePanel({ tone, title, message, action }: MessagePanelProps) {
  const [icon, color] = ICONS[tone];
  return (
    <Stack align="center" gap="md" ta="center" data-testid={`message-${tone}`}>
      {tone === 'waiting' ? (
        <Loader />
      ) : (
        <Text c={color} lh={1}>
          <Icon name={icon} size={56} />
        </Text>
      )}
      <Title order={2}>{title}</Title>
      {message && <Text c="dimmed">{message}</Text>}
      {action && (
        <Button component={Link} to={action.to}>
          {action.label}
        </Button>
      )}
    </Stack>
  );
}

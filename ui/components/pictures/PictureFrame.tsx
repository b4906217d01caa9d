import { Box, Loader, Text, UnstyledButton } from '@mantine/core';
import type { ReactNode } from 'react';

/**
 * A picture that can be pressed to change it: the picture (or a fallback) in a rounded frame,
 * a badge in the corner, and while busy a darkened overlay with a turning icon over it.
 */
export function PictureFrame({
  size,
  height = size,
  radius,
  label,
  busy,
  disabled,
  onPress,
  children,
  badge,
  testId,
}: {
  /** The width, and the height unless `height` differs (a wide cover). */
  size: number;
  height?: number;
  radius: number;
  label: string;
  busy: boolean;
  disabled: boolean;
  onPress(): void;
  children: ReactNode;
  badge?: ReactNode;
  testId?: string;
}) {
  return (
    <UnstyledButton
      onClick={() => {
        if (!busy && !disabled) onPress();
      }}
      aria-label={label}
      aria-busy={busy}
      disabled={disabled}
      data-testid={testId}
      style={{ position: 'relative', width: size, height, borderRadius: radius, flex: 'none' }}
    >
      <Box style={{ width: size, height, borderRadius: radius, overflow: 'hidden' }}>{children}</Box>
      {busy && (
        <Box
          style={{
            position: 'absolute',
            inset: 0,
            borderRadius: radius,
            background: 'rgba(0,0,0,0.5)',
            display: 'flex',
            alignItems: 'center',
            justifyContent: 'center',
          }}
        >
          <Loader color="white" size={Math.max(18, Math.round(size / 4))} />
        </Box>
      )}
      {badge && !busy && <Box style={{ position: 'absolute', right: -4, bottom: -4 }}>{badge}</Box>}
    </UnstyledButton>
  );
}

/** The small round badge with a camera or pencil that says the picture can be changed. */
export function EditBadge({ icon, size }: { icon: string; size: number }) {
  const diameter = Math.max(24, Math.round(size / 4));
  return (
    <Box
      style={{
        width: diameter,
        height: diameter,
        borderRadius: '50%',
        background: 'var(--mantine-primary-color-filled)',
        color: 'var(--mantine-primary-color-contrast)',
        border: '2px solid var(--mantine-color-body)',
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
      }}
    >
      <span className="material-icons" aria-hidden="true" style={{ fontSize: Math.round(diameter * 0.55) }}>
        {icon}
      </span>
    </Box>
  );
}

/** The line under a picture: the edit hint, or what is going on while busy. */
export function PictureCaption({ text }: { text: string }) {
  return (
    <Text size="xs" c="dimmed" ta="center">
      {text}
    </Text>
  );
}

import { Avatar, Group, Paper, Stack, Text, UnstyledButton } from '@mantine/core';
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { fullName } from '@/components/classes/memberPicking';
import { membershipIn } from '@/components/members/MemberRow';
import type { User } from '@/services/authApi';

/** One member in a picker list: photo, name, role in the academy and e-mail. */
export function MemberPickLine({
  user,
  academyId,
  onPress,
  testId,
  leading,
  highlighted = false,
}: {
  user: User;
  academyId: number | null;
  onPress: () => void;
  testId: string;
  /** Shown before the photo, e.g. the check box of a multiple choice. */
  leading?: ReactNode;
  highlighted?: boolean;
}) {
  const { t } = useTranslation('common');
  const role = membershipIn(user, academyId)?.role;
  return (
    <UnstyledButton onClick={onPress} data-testid={testId}>
      <Paper
        withBorder
        p="sm"
        radius="md"
        bg={highlighted ? 'var(--mantine-primary-color-light)' : undefined}
      >
        <Group wrap="nowrap">
          {leading}
          <Avatar src={user.profilePictureUrl} name={fullName(user)} />
          <Stack gap={0} style={{ minWidth: 0 }}>
            <Text fw={500} truncate>
              {fullName(user)}
            </Text>
            <Text size="xs" c="dimmed" truncate>
              {[role ? t(`userItem.roles.${role}`, { defaultValue: role }) : null, user.email]
                .filter(Boolean)
                .join(' · ')}
            </Text>
          </Stack>
        </Group>
      </Paper>
    </UnstyledButton>
  );
}

import { WithConditionBadge } from '@/components/sportRecords/ConditionBadge';
import { Avatar, Badge, Button, Group, Paper, Stack, Text, UnstyledButton } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import { beltDisplayColors } from '@/constants/belts';
import { useBeltLabel } from '@/hooks/grades/useGrades';
import {
  memberActions,
  type MemberActionHandlers,
  type MemberActionKey,
} from '@/components/members/memberActions';
import type { User } from '@/services/authApi';

export function membershipIn(user: User, academyId: number | null) {
  return user.user_roles?.find((entry) => entry.academy_id === academyId) ?? null;
}

/** Whole years since the birthday; none when unknown. */
export function ageOf(birthday: string | undefined | null): number | null {
  if (!birthday) return null;
  const born = new Date(birthday);
  if (Number.isNaN(born.getTime())) return null;
  const now = new Date();
  let age = now.getFullYear() - born.getFullYear();
  if (
    now.getMonth() < born.getMonth() ||
    (now.getMonth() === born.getMonth() && now.getDate() < born.getDate())
  )
    age -= 1;
  return age;
}

const STATUS_KEYS: Record<string, string> = {
  validated: 'active',
  pending_for_approval: 'pending',
  blocked: 'blocked',
  owner_managed: 'managed',
};

/** `common:userItem.status.*` of a membership status. */
export function statusKey(status: string): string {
  return STATUS_KEYS[status] ?? status;
}

const STATUS_COLORS: Record<string, string> = {
  owner_managed: 'cyan',
  pending_for_approval: 'orange',
  blocked: 'red',
};

/** One member of a roster, with the actions the screen offers and the member's state allows. */
export function MemberRow({
  user,
  academyId,
  onOpen,
  isCurrentUserMainOwner = false,
  ...handlers
}: MemberActionHandlers & {
  user: User;
  academyId: number | null;
  onOpen(user: User): void;
  isCurrentUserMainOwner?: boolean;
}) {
  const { t } = useTranslation(['common', 'owner']);
  const beltLabel = useBeltLabel();
  const entry = membershipIn(user, academyId);
  const status = entry?.status ?? null;
  const managed = status === 'owner_managed';
  const roleKey = entry?.role ?? 'member';
  const age = ageOf(user.birthday);
  const belt = user.beltColor ?? (typeof user.grade === 'string' ? user.grade : null);
  const details = [
    user.gender ? t(`common:userItem.gender.${user.gender}`, { defaultValue: user.gender }) : null,
    age !== null ? t('common:userItem.age', { age }) : null,
  ].filter(Boolean);
  const actions = memberActions(user, academyId, handlers, isCurrentUserMainOwner);

  return (
    <Paper withBorder p="sm" radius="md" data-testid={`member-${user.id}`}>
      <Group justify="space-between" wrap="nowrap" align="flex-start">
        <UnstyledButton onClick={() => onOpen(user)} style={{ flex: 1, minWidth: 0 }}>
          <Group wrap="nowrap" gap="sm">
            {/* The service sends a member's condition only to those allowed to see it. */}
            <WithConditionBadge condition={user.condition} size="overlay-small">
              <Avatar
                src={user.profilePictureUrl ?? undefined}
                radius="xl"
                size={40}
                style={
                  belt ? { outline: `3px solid ${beltDisplayColors(belt)[0]}`, outlineOffset: 1 } : undefined
                }
              >
                {`${user.firstName?.[0] ?? ''}${user.lastName?.[0] ?? ''}`}
              </Avatar>
            </WithConditionBadge>
            <Stack gap={2} style={{ minWidth: 0 }}>
              <Group gap={6} wrap="wrap">
                <Text fw={600} truncate>
                  {`${user.firstName} ${user.lastName}`}
                </Text>
                {status && status !== 'validated' && (
                  <Badge size="xs" color={STATUS_COLORS[status] ?? 'gray'} variant="light">
                    {t(`common:userItem.status.${statusKey(status)}`)}
                  </Badge>
                )}
              </Group>
              <Text size="xs" c="dimmed">
                {[t(`common:userItem.roles.${roleKey}`, { defaultValue: roleKey }), ...details].join(' · ')}
              </Text>
              {belt && (
                <Text size="xs" c="dimmed">
                  {t('common:userItem.belt', { belt: beltLabel(belt) })}
                </Text>
              )}
              {!managed && user.email && (
                <Text size="xs" c="dimmed" truncate>
                  {user.email}
                </Text>
              )}
              {user.activeMembership === true && (
                <Text size="xs" c="green">
                  {t('common:userItem.active')}
                </Text>
              )}
            </Stack>
          </Group>
        </UnstyledButton>
        <Group gap={6} wrap="wrap" justify="flex-end">
          {actions.map((action) => (
            <Button
              key={action.key}
              size="xs"
              variant={action.key === 'validate' ? 'light' : 'subtle'}
              color={ACTION_COLORS[action.key]}
              onClick={action.run}
              data-testid={action.key === 'changeRole' ? 'change-role' : action.key}
            >
              {t(`common:userItem.actions.${action.key}`)}
            </Button>
          ))}
        </Group>
      </Group>
    </Paper>
  );
}

const ACTION_COLORS: Record<MemberActionKey, string | undefined> = {
  changeRole: undefined,
  validate: 'green',
  block: 'red',
  exclude: 'red',
};

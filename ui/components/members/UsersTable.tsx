import { WithConditionBadge } from '@/components/sportRecords/ConditionBadge';
import { ActionIcon, Avatar, Group, Menu, Table, Text, UnstyledButton } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import { Icon } from '@/components/Icon';
import { memberActions, type MemberActionHandlers } from '@/components/members/memberActions';
import { ageOf, membershipIn, statusKey } from '@/components/members/MemberRow';
import type { UserFilters } from '@/components/members/userFilters';
import { getWeightCategoryLabel } from '@/constants/weightCategories';
import { useBeltLabel } from '@/hooks/grades/useGrades';
import type { User } from '@/services/authApi';

export interface TableSort {
  orderBy: UserFilters['orderBy'];
  orderDir: UserFilters['orderDir'];
}

/** The sorted column again reverses the direction; another column sorts ascending. */
export function nextSort(current: TableSort, orderBy: TableSort['orderBy']): TableSort {
  if (current.orderBy === orderBy) return { orderBy, orderDir: current.orderDir === 'asc' ? 'desc' : 'asc' };
  return { orderBy, orderDir: 'asc' };
}

const ROLE_COLORS: Record<string, string> = {
  owner: 'var(--mantine-primary-color-filled)',
  professor: 'var(--mantine-color-green-7)',
  admin: 'var(--mantine-color-orange-7)',
};

const STATUS_COLORS: Record<string, string> = {
  owner_managed: 'cyan',
  pending_for_approval: 'orange',
  blocked: 'red',
  validated: 'green',
};

interface UsersTableProps extends MemberActionHandlers {
  users: User[];
  academyId: number | null;
  sort: TableSort;
  onSort(sort: TableSort): void;
  onOpen(user: User): void;
  isCurrentUserMainOwner: boolean;
}

/** The wide layout's roster: one row per member, sortable columns and an action menu per row. */
export function UsersTable({
  users,
  academyId,
  sort,
  onSort,
  onOpen,
  isCurrentUserMainOwner,
  ...handlers
}: UsersTableProps) {
  const { t } = useTranslation(['owner', 'common']);
  const beltLabel = useBeltLabel();
  const header = (key: string, orderBy?: TableSort['orderBy']) => {
    const title = t(`users.table.columns.${key}`);
    if (!orderBy) return <Table.Th key={key}>{title}</Table.Th>;
    const sorted = sort.orderBy === orderBy;
    return (
      <Table.Th
        key={key}
        aria-sort={sorted ? (sort.orderDir === 'asc' ? 'ascending' : 'descending') : 'none'}
      >
        <UnstyledButton onClick={() => onSort(nextSort(sort, orderBy))} data-testid={`sort-${key}`}>
          <Group gap={4} wrap="nowrap">
            <Text size="sm" fw={700}>
              {title}
            </Text>
            <Icon
              name={sorted ? (sort.orderDir === 'asc' ? 'arrow_upward' : 'arrow_downward') : 'unfold_more'}
              size={14}
            />
          </Group>
        </UnstyledButton>
      </Table.Th>
    );
  };

  return (
    <Table.ScrollContainer minWidth={900}>
      <Table highlightOnHover verticalSpacing="xs" data-testid="users-table">
        <Table.Thead>
          <Table.Tr>
            {header('user', 'firstName')}
            {header('age', 'birthday')}
            {header('gender')}
            {header('role')}
            {header('belt', 'grade')}
            {header('weight')}
            {header('subscription')}
            {header('status')}
            <Table.Th />
          </Table.Tr>
        </Table.Thead>
        <Table.Tbody>
          {users.map((user) => {
            const entry = membershipIn(user, academyId);
            const status = entry?.status ?? null;
            const role = entry?.role ?? 'member';
            const age = ageOf(user.birthday);
            const belt = user.beltColor ?? (typeof user.grade === 'string' ? user.grade : null);
            const actions = memberActions(user, academyId, handlers, isCurrentUserMainOwner);
            return (
              <Table.Tr key={user.id} data-testid={`member-${user.id}`}>
                <Table.Td>
                  <UnstyledButton onClick={() => onOpen(user)}>
                    <Group gap="sm" wrap="nowrap">
                      {/* The service sends a member's condition only to those allowed to see it. */}
                      <WithConditionBadge condition={user.condition} size="overlay-small">
                        <Avatar src={user.profilePictureUrl ?? undefined} radius="xl" size={32}>
                          {`${user.firstName?.[0] ?? ''}${user.lastName?.[0] ?? ''}`}
                        </Avatar>
                      </WithConditionBadge>
                      <Text size="sm" fw={600}>{`${user.firstName} ${user.lastName}`}</Text>
                    </Group>
                  </UnstyledButton>
                </Table.Td>
                <Table.Td>{age ?? '-'}</Table.Td>
                <Table.Td>
                  {user.gender
                    ? t(`common:userItem.gender.${user.gender}`, { defaultValue: user.gender })
                    : '-'}
                </Table.Td>
                <Table.Td>
                  <Text size="sm" fw={600} style={{ color: ROLE_COLORS[role] }}>
                    {t(`common:userItem.roles.${role}`, { defaultValue: role })}
                  </Text>
                </Table.Td>
                <Table.Td>{belt ? beltLabel(belt) : '-'}</Table.Td>
                <Table.Td>{user.weightCategory ? getWeightCategoryLabel(user.weightCategory) : '-'}</Table.Td>
                <Table.Td>
                  {user.hasActiveSubscription ? <Icon name="check_circle" size={18} color="green" /> : null}
                </Table.Td>
                <Table.Td>
                  {status && (
                    <Text size="sm" c={STATUS_COLORS[status] ?? 'dimmed'}>
                      {t(`common:userItem.status.${statusKey(status)}`, { defaultValue: status })}
                    </Text>
                  )}
                </Table.Td>
                <Table.Td>
                  <Menu position="bottom-end" withinPortal>
                    <Menu.Target>
                      <ActionIcon
                        variant="subtle"
                        aria-label={t('users.table.actions.menu')}
                        data-testid="row-actions"
                      >
                        <Icon name="more_vert" size={18} />
                      </ActionIcon>
                    </Menu.Target>
                    <Menu.Dropdown>
                      <Menu.Item onClick={() => onOpen(user)}>
                        {t('users.table.actions.viewProfile')}
                      </Menu.Item>
                      {actions.map((action) => (
                        <Menu.Item
                          key={action.key}
                          color={action.key === 'block' || action.key === 'exclude' ? 'red' : undefined}
                          onClick={action.run}
                          data-testid={`action-${action.key}`}
                        >
                          {t(`users.table.actions.${action.key}`)}
                        </Menu.Item>
                      ))}
                    </Menu.Dropdown>
                  </Menu>
                </Table.Td>
              </Table.Tr>
            );
          })}
        </Table.Tbody>
      </Table>
    </Table.ScrollContainer>
  );
}

import { Badge, Box, Group, NavLink, Stack, Text } from '@mantine/core';
import { useLocation, useRouter } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';
import { Icon } from '@/components/Icon';
import { actionRows, ownerMenuGroups } from '@/components/owner/ownerMenu';
import { useScreens } from '@/hooks/navigation/useScreens';
import { useOwnerSummary } from '@/hooks/owner/useOwnerSummary';
import { useIsAcademyManager, useIsAcademyOwner, useIsAdmin } from '@/stores/profileRoles';
import { useActiveAcademyId } from '@/stores/profileStore';

/** The owner area's menu: "Actions required" first, then the sections of the existing screens. */
export function OwnerMenu() {
  const { t } = useTranslation('owner');
  const router = useRouter();
  const pathname = useLocation({ select: (location) => location.pathname });
  const screens = useScreens();
  const isAcademyOwner = useIsAcademyOwner();
  const roles = { isAcademyOwner, isAcademyManager: useIsAcademyManager(), isAdmin: useIsAdmin() };
  const academyId = useActiveAcademyId();
  const summary = useOwnerSummary(academyId, roles.isAcademyManager);
  const actions = actionRows(summary.data, screens, isAcademyOwner);
  const groups = ownerMenuGroups(screens, roles);
  const go = (to: string, search: Record<string, string> = {}) =>
    void router.navigate({ to: to as '/', search: search as never });

  return (
    <Stack gap="lg" p="md" data-testid="owner-menu">
      {actions.length > 0 && (
        <Box data-testid="owner-actions">
          <Text size="xs" fw={700} tt="uppercase" c="red" mb={4}>
            {t('sections.actionsRequired')}
          </Text>
          {actions.map((row) => (
            <NavLink
              key={row.key}
              label={t(`menu.${row.key}.title`)}
              description={t(`menu.${row.key}.description`, { count: row.count })}
              leftSection={<Icon name="how_to_reg" size={20} />}
              rightSection={
                <Badge color="red" circle>
                  {row.count}
                </Badge>
              }
              onClick={() => go(row.path, row.search)}
              data-testid={`owner-action-${row.key}`}
            />
          ))}
        </Box>
      )}
      {groups.map((group) => (
        <Box key={group.section}>
          <Text size="xs" fw={700} tt="uppercase" c="dimmed" mb={4}>
            {t(`sections.${group.section}`)}
          </Text>
          {group.items.map((item) => (
            <NavLink
              key={item.key}
              active={pathname === item.path || pathname.startsWith(`${item.path}/`)}
              label={t(`menu.${item.key}.title`)}
              description={t(`menu.${item.key}.description`)}
              leftSection={<Icon name={item.icon} size={20} />}
              onClick={() => go(item.path)}
              data-testid={`owner-menu-${item.key}`}
            />
          ))}
        </Box>
      ))}
      {groups.length === 0 && actions.length === 0 && (
        <Group justify="center" p="lg">
          <Text c="dimmed">{t('area.empty')}</Text>
        </Group>
      )}
    </Stack>
  );
}

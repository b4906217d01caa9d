import { Box, Stack, Text, Tooltip, UnstyledButton } from '@mantine/core';
import { Link, useLocation } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';
import { Icon } from '@/components/Icon';
import { AcademyChooserTrigger } from '@/components/navigation/AcademyChooser';
import { isItemActive, navItems, type NavItem } from '@/components/navigation/screens';
import { TABLES_MIN_WIDTH } from '@/constants/layout';
import { useResponsiveLayout } from '@/hooks/navigation/useResponsiveLayout';
import { useScreens } from '@/hooks/navigation/useScreens';
import { useSidebarCollapsed } from '@/hooks/navigation/useSidebarCollapsed';
import { useIsAcademyManager, useIsAcademyOwner, useIsAdmin } from '@/stores/profileRoles';

function SideBarItem({
  item,
  expanded,
  onChoose,
}: {
  item: NavItem;
  expanded: boolean;
  onChoose?: () => void;
}) {
  const { t } = useTranslation('navigation');
  const pathname = useLocation({ select: (location) => location.pathname });
  const active = isItemActive(item, pathname);
  const label = t(`tabs.${item.key}`);
  const link = (
    <UnstyledButton
      component={Link}
      to={item.path as '/'}
      onClick={onChoose}
      aria-label={label}
      aria-current={active ? 'page' : undefined}
      data-testid={`sidebar-item-${item.key}`}
      style={{
        display: 'flex',
        alignItems: 'center',
        gap: 14,
        height: 48,
        padding: expanded ? '0 14px' : 0,
        justifyContent: expanded ? 'flex-start' : 'center',
        borderRadius: 10,
        fontWeight: active ? 700 : 500,
        background: active ? 'var(--mantine-primary-color-light)' : undefined,
        color: active ? 'var(--mantine-primary-color-filled)' : 'var(--mantine-color-text)',
      }}
    >
      <Icon name={item.icon} size={24} />
      {expanded && (
        <Text span size="sm" fw="inherit" data-testid="sidebar-label">
          {label}
        </Text>
      )}
    </UnstyledButton>
  );
  return expanded ? (
    link
  ) : (
    <Tooltip label={label} position="right" withArrow>
      {link}
    </Tooltip>
  );
}

/** The fixed navigation of tablet and desktop windows: icons only when narrow, labels when wide. */
export function SideBar({ width }: { width: number }) {
  const { t } = useTranslation('navigation');
  const { isDesktop, width: windowWidth } = useResponsiveLayout();
  const { isCollapsed, toggle, setCollapsed } = useSidebarCollapsed();
  const isAcademyManager = useIsAcademyManager();
  const isAcademyOwner = useIsAcademyOwner();
  const isAdmin = useIsAdmin();
  const screens = useScreens();
  const expanded = !isCollapsed;
  const roles = { isAcademyManager, isAcademyOwner, isAdmin };
  const mainItems = navItems(screens, roles, 'main');
  const bottomItems = navItems(screens, roles, 'bottom');

  // Owner tables need the room: choosing Management on a not-so-wide window folds the bar.
  const onManagement = () => {
    if (windowWidth < TABLES_MIN_WIDTH && expanded) setCollapsed(true);
  };

  return (
    <Box
      component="nav"
      aria-label={t('accessibility.mainNav')}
      data-testid="sidebar"
      style={{
        position: 'fixed',
        top: 0,
        bottom: 0,
        left: 0,
        width,
        transition: 'width 200ms ease',
        borderRight: '1px solid var(--mantine-color-default-border)',
        background: 'var(--dojova-surface, var(--mantine-color-body))',
        display: 'flex',
        flexDirection: 'column',
        padding: expanded ? '16px 12px' : '16px 8px',
        zIndex: 100,
        overflow: 'hidden',
      }}
    >
      <AcademyChooserTrigger variant="sidebar" compact={!expanded} />
      <Stack gap={4} mt="lg" style={{ flex: 1 }}>
        {mainItems.map((item) => (
          <SideBarItem key={item.key} item={item} expanded={expanded} />
        ))}
      </Stack>
      <Stack gap={4}>
        {bottomItems.map((item) => (
          <SideBarItem
            key={item.key}
            item={item}
            expanded={expanded}
            onChoose={item.key === 'owner' ? onManagement : undefined}
          />
        ))}
        {isDesktop && (
          <UnstyledButton
            onClick={toggle}
            aria-label={expanded ? t('sidebar.collapse') : t('sidebar.expand')}
            aria-expanded={expanded}
            data-testid="sidebar-toggle"
            style={{
              display: 'flex',
              alignItems: 'center',
              gap: 14,
              height: 44,
              padding: expanded ? '0 14px' : 0,
              justifyContent: expanded ? 'flex-start' : 'center',
              borderRadius: 10,
              color: 'var(--mantine-color-dimmed)',
            }}
          >
            <Icon name={expanded ? 'keyboard_double_arrow_left' : 'keyboard_double_arrow_right'} />
            {expanded && (
              <Text span size="sm">
                {t('sidebar.collapseButton')}
              </Text>
            )}
          </UnstyledButton>
        )}
      </Stack>
    </Box>
  );
}

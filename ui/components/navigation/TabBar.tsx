import { Box, Text, UnstyledButton } from '@mantine/core';
import { useLocation, useNavigate } from '@tanstack/react-router';
import { useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { Icon } from '@/components/Icon';
import { isItemActive, navItems, type NavItem } from '@/components/navigation/screens';
import { TAB_BAR_HEIGHT } from '@/constants/layout';
import { useScreens } from '@/hooks/navigation/useScreens';
import { useIsAcademyManager, useIsAcademyOwner, useIsAdmin } from '@/stores/profileRoles';
import { useProfileStore } from '@/stores/profileStore';

/** Two presses of the Schedule tab within this time open the academy chooser. */
export const DOUBLE_TAP_MS = 300;

/** The bottom tabs of a phone-wide window. */
export function TabBar() {
  const { t } = useTranslation('navigation');
  const pathname = useLocation({ select: (location) => location.pathname });
  const navigate = useNavigate();
  const isAcademyManager = useIsAcademyManager();
  const isAcademyOwner = useIsAcademyOwner();
  const isAdmin = useIsAdmin();
  const screens = useScreens();
  const lastScheduleTap = useRef(0);
  const items = navItems(screens, { isAcademyManager, isAcademyOwner, isAdmin }, 'tabs');

  const press = (item: NavItem, now: number) => {
    if (item.key === 'index') {
      if (now - lastScheduleTap.current < DOUBLE_TAP_MS) {
        lastScheduleTap.current = 0;
        useProfileStore.getState().openAcademySwitcher();
      } else {
        lastScheduleTap.current = now;
      }
    }
    void navigate({ to: item.path as '/' });
  };

  return (
    <Box
      component="nav"
      aria-label={t('accessibility.mainNav')}
      data-testid="tab-bar"
      style={{
        position: 'fixed',
        left: 0,
        right: 0,
        bottom: 0,
        height: TAB_BAR_HEIGHT,
        display: 'flex',
        borderTop: '1px solid var(--mantine-color-default-border)',
        background: 'var(--dojova-surface, var(--mantine-color-body))',
        zIndex: 100,
      }}
    >
      {items.map((item) => {
        const active = isItemActive(item, pathname);
        const label = t(`tabs.${item.key}`);
        return (
          <UnstyledButton
            key={item.key}
            onClick={(event) => press(item, event.timeStamp)}
            aria-label={label}
            aria-current={active ? 'page' : undefined}
            data-testid={`tab-${item.key}`}
            style={{
              flex: 1,
              display: 'flex',
              flexDirection: 'column',
              alignItems: 'center',
              justifyContent: 'center',
              gap: 2,
              color: active ? 'var(--mantine-primary-color-filled)' : 'var(--mantine-color-dimmed)',
            }}
          >
            <Icon name={item.icon} size={24} />
            <Text span size="10px" fw={active ? 700 : 500}>
              {label}
            </Text>
          </UnstyledButton>
        );
      })}
    </Box>
  );
}

import { Box, Group, SegmentedControl, Stack } from '@mantine/core';
import { createFileRoute } from '@tanstack/react-router';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { NoAcademyView } from '@/components/gating/NoAcademyView';
import { PendingAcademyView } from '@/components/gating/PendingAcademyView';
import { PendingApprovalView } from '@/components/gating/PendingApprovalView';
import { AcademyChooserTrigger } from '@/components/navigation/AcademyChooser';
import { EnrollmentsTab } from '@/components/schedule/EnrollmentsTab';
import { ScheduleTab } from '@/components/schedule/ScheduleTab';
import { useCurrentAcademyRefresh } from '@/hooks/academies/useCurrentAcademyRefresh';
import { useResponsiveLayout } from '@/hooks/navigation/useResponsiveLayout';
import { analytics } from '@/lib/analytics';
import { useUserAcademyStatus } from '@/stores/profileRoles';
import { useActiveAcademyId, useProfileStore } from '@/stores/profileStore';
import { homeViewFor } from '@/utils/homeView';

type HomeTab = 'cours' | 'inscriptions' | 'todo';

/**
 * The home screen: a draft academy, no academy or a membership not (or no longer) accepted
 * each have their own view; otherwise the schedule, one's enrolments and the to-do list (the
 * last belongs to its own feature and takes its place here when it lands).
 */
function HomeScreen() {
  const { t } = useTranslation('classes');
  const { isMobile, contentMaxWidth } = useResponsiveLayout();
  const activeAcademyId = useActiveAcademyId();
  const academyIsDraft = useProfileStore((state) => state.user?.academy?.draft === true);
  const academyName = useProfileStore((state) => state.user?.academy?.name ?? '');
  const status = useUserAcademyStatus();
  const [tab, setTab] = useState<HomeTab>('cours');
  const view = homeViewFor({ academyIsDraft, activeAcademyId, status });
  useCurrentAcademyRefresh({ waiting: view === 'pendingAcademy' || view === 'pendingApproval' });

  return (
    <Box mx="auto" w="100%" maw={contentMaxWidth} p="md" data-testid="home-screen" data-view={view}>
      <Stack gap="md">
        {view === 'pendingAcademy' && <PendingAcademyView academyName={academyName} />}
        {view === 'noAcademy' && <NoAcademyView />}
        {view === 'pendingApproval' && (
          <PendingApprovalView
            academyName={academyName || t('fallback.academyName')}
            status={status === 'blocked' ? 'blocked' : 'pending_for_approval'}
          />
        )}
        {view === 'schedule' && isMobile && (
          <Group>
            <AcademyChooserTrigger variant="header" />
          </Group>
        )}
        {view === 'schedule' && (
          <SegmentedControl
            fullWidth
            value={tab}
            onChange={(value) => {
              setTab(value as HomeTab);
              analytics.track('agenda_tab_switched', { tab: value });
            }}
            data={[
              { value: 'cours', label: t('tabs.agenda') },
              { value: 'inscriptions', label: t('tabs.enrollments') },
              { value: 'todo', label: t('tabs.todo') },
            ]}
          />
        )}
        {view === 'schedule' && tab === 'cours' && <ScheduleTab />}
        {view === 'schedule' && tab === 'inscriptions' && <EnrollmentsTab />}
      </Stack>
    </Box>
  );
}

export const Route = createFileRoute('/(app)/(tabs)/')({
  staticData: {
    title: 'index',
    nav: { key: 'index', icon: 'event', section: 'main', order: 10, audience: 'everyone' },
    palette: { key: 'agenda', kind: 'navigation', icon: 'event', audience: 'everyone', order: 10 },
  },
  component: HomeScreen,
});

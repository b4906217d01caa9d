import { ActionIcon, Box, Center, Group, Loader, Stack, Title } from '@mantine/core';
import { createFileRoute, Navigate, useCanGoBack, useRouter } from '@tanstack/react-router';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { AcademyForm } from '@/components/academies/AcademyForm';
import { Icon } from '@/components/Icon';
import { useAcademyDetails, useUpdateAcademy } from '@/hooks/academies/useAcademies';
import { useAuth } from '@/hooks/auth/useAuth';
import { useResponsiveLayout } from '@/hooks/navigation/useResponsiveLayout';
import { showAlert } from '@/lib/alerts';
import { analytics } from '@/lib/analytics';
import type { AcademyFields } from '@/services/academiesApi';
import { useIsAcademyOwner } from '@/stores/profileRoles';
import { useActiveAcademyId, useProfileStore } from '@/stores/profileStore';

interface AcademyEditSearch {
  from?: 'dashboard';
}

export const Route = createFileRoute('/(app)/owner/academy-edit')({
  staticData: {
    title: 'ownerAcademyEdit',
    palette: { key: 'academyEdit', kind: 'navigation', icon: 'edit', audience: 'academyManagers', order: 70 },
    ownerMenu: {
      section: 'management',
      key: 'academy',
      icon: 'storefront',
      order: 20,
      audience: 'academyOwners',
    },
  },
  validateSearch: (search: Record<string, unknown>): AcademyEditSearch =>
    search.from === 'dashboard' ? { from: 'dashboard' } : {},
  component: AcademyEditScreen,
});

const SAVED_MS = 3000;

function useGoBack() {
  const router = useRouter();
  const canGoBack = useCanGoBack();
  return () => {
    if (canGoBack) router.history.back();
    else void router.navigate({ to: '/', replace: true });
  };
}

function AcademyEditScreen() {
  const isOwner = useIsAcademyOwner();
  // The owner area has no home of its own yet; everyone else goes to the schedule.
  if (!isOwner) return <Navigate to="/" replace />;
  return <AcademyEditContent />;
}

function AcademyEditContent() {
  const { t } = useTranslation(['academy', 'common']);
  const { from } = Route.useSearch();
  const { isDesktop, contentMaxWidth } = useResponsiveLayout();
  const goBack = useGoBack();
  const academyId = useActiveAcademyId();
  const { refreshUserProfile } = useAuth();
  const details = useAcademyDetails(academyId);
  const update = useUpdateAcademy();
  const [saved, setSaved] = useState(false);
  const savedTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const notFoundShown = useRef(false);

  useEffect(
    () => () => {
      if (savedTimer.current) clearTimeout(savedTimer.current);
    },
    [],
  );

  const failed = details.isError && !details.data;
  useEffect(() => {
    if (!failed || notFoundShown.current) return;
    notFoundShown.current = true;
    showAlert({
      title: t('edit.errors.title'),
      message: t('edit.errors.notFound'),
      buttons: [{ text: t('common:buttons.ok'), onPress: goBack }],
    });
  });

  const academy = details.data ?? null;

  const save = (fields: AcademyFields) => {
    if (!academy) return;
    update.mutate(
      { id: academy.id, data: fields },
      {
        onSuccess: (updated) => {
          useProfileStore.getState().mergeAcademy(updated);
          analytics.track('academy_settings_updated', { changed_fields: Object.keys(fields).join(',') });
          refreshUserProfile().catch((error: unknown) =>
            console.warn('[AcademyEdit] Refreshing the user after the update failed', error),
          );
          if (isDesktop) {
            setSaved(true);
            if (savedTimer.current) clearTimeout(savedTimer.current);
            savedTimer.current = setTimeout(() => setSaved(false), SAVED_MS);
          } else {
            showAlert({
              title: t('edit.successTitle'),
              message: t('edit.successMessage'),
              buttons: [{ text: t('common:buttons.ok'), onPress: goBack }],
            });
          }
        },
        onError: (error) =>
          showAlert({
            title: t('common:errors.title'),
            message: error.message || t('edit.errors.updateFailed'),
          }),
      },
    );
  };

  return (
    <Box mx="auto" w="100%" maw={contentMaxWidth} p="md" data-testid="academy-edit-screen">
      <Stack gap="md">
        <Group gap="xs">
          {from === 'dashboard' && (
            <ActionIcon variant="subtle" onClick={goBack} aria-label={t('common:buttons.close')}>
              <Icon name="arrow_back" />
            </ActionIcon>
          )}
          <Title order={1}>{t('edit.title')}</Title>
        </Group>
        {academy ? (
          <AcademyForm
            key={academy.id}
            academy={academy}
            onSubmit={save}
            loading={update.isPending}
            isSuccess={saved}
          />
        ) : (
          !failed && (
            <Center py="xl">
              <Loader />
            </Center>
          )
        )}
      </Stack>
    </Box>
  );
}

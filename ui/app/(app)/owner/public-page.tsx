import {
  ActionIcon,
  Box,
  Button,
  Card,
  Center,
  Group,
  Loader,
  Stack,
  Switch,
  Text,
  Title,
} from '@mantine/core';
import { createFileRoute, Navigate } from '@tanstack/react-router';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Icon } from '@/components/Icon';
import { AcademyCoverManager } from '@/components/pictures/AcademyCoverManager';
import { useAcademyDetails, useUpdateAcademy } from '@/hooks/academies/useAcademies';
import { useAuth } from '@/hooks/auth/useAuth';
import { useResponsiveLayout } from '@/hooks/navigation/useResponsiveLayout';
import { showAlert } from '@/lib/alerts';
import { openLink } from '@/lib/externalLinks';
import { copyText, shareOrCopy } from '@/lib/share';
import { toast } from '@/lib/toast';
import type { Academy } from '@/services/academyTypes';
import { useIsAcademyOwner } from '@/stores/profileRoles';
import { useActiveAcademyId, useProfileStore } from '@/stores/profileStore';
import { publicWebHost } from '@/utils/inviteLink';

export const Route = createFileRoute('/(app)/owner/public-page')({
  staticData: {
    title: 'ownerPublicPage',
    ownerMenu: {
      section: 'management',
      key: 'publicPage',
      icon: 'public',
      order: 30,
      audience: 'academyOwners',
    },
  },
  component: PublicPageScreen,
});

/** The five sections of the public page, in the order the switches show them. */
export const SECTIONS = [
  'show_description',
  'show_info',
  'show_schedule',
  'show_team',
  'show_pricing',
] as const;
export type Section = (typeof SECTIONS)[number];
export type SectionSwitches = Record<Section, boolean>;

const SECTION_KEYS: Record<Section, string> = {
  show_description: 'showDescription',
  show_info: 'showInfo',
  show_schedule: 'showSchedule',
  show_team: 'showTeam',
  show_pricing: 'showPricing',
};

/** A section the academy never set is shown. */
export function storedSections(academy: Academy): SectionSwitches {
  return Object.fromEntries(SECTIONS.map((key) => [key, academy[key] ?? true])) as SectionSwitches;
}

export function sectionsDiffer(a: SectionSwitches, b: SectionSwitches): boolean {
  return SECTIONS.some((key) => a[key] !== b[key]);
}

/** Without a slug yet, the address is shown with an example one. */
export const EXAMPLE_SLUG = 'votre-academie';

export function publicPageUrl(slug: string | null | undefined, host: string = publicWebHost()): string {
  return `${host}/academies/${slug || EXAMPLE_SLUG}`;
}

function PublicPageScreen() {
  const isOwner = useIsAcademyOwner();
  if (!isOwner) return <Navigate to="/" replace />;
  return <PublicPageContent />;
}

function PublicPageContent() {
  const { t } = useTranslation(['owner', 'common']);
  const { contentMaxWidth, isDesktop } = useResponsiveLayout();
  const academyId = useActiveAcademyId();
  const details = useAcademyDetails(academyId);
  const academy = details.data ?? null;

  return (
    <Box
      mx="auto"
      w="100%"
      maw={Math.min(contentMaxWidth ?? 720, 720)}
      p="md"
      data-testid="public-page-screen"
    >
      <Stack gap="md">
        <Title order={1}>{t('publicPage.title')}</Title>
        {academy ? (
          <PublicPageSettings key={academy.id} academy={academy} coverWidth={isDesktop ? 560 : 300} />
        ) : details.isError ? (
          <Text c="red">{t('publicPage.errors.loadFailed')}</Text>
        ) : (
          <Center py="xl">
            <Loader />
          </Center>
        )}
      </Stack>
    </Box>
  );
}

function PublicPageSettings({ academy, coverWidth }: { academy: Academy; coverWidth: number }) {
  const { t } = useTranslation(['owner', 'common']);
  const { refreshUserProfile } = useAuth();
  const publish = useUpdateAcademy();
  const saveSections = useUpdateAcademy();
  const published = Boolean(academy.has_landing_page);
  const stored = storedSections(academy);
  // Only what the owner changed is kept: a reloaded academy shows through everywhere else.
  const [edits, setEdits] = useState<Partial<SectionSwitches>>({});
  const sections: SectionSwitches = { ...stored, ...edits };
  const url = publicPageUrl(academy.slug);

  const afterSave = (updated: Academy) => {
    useProfileStore.getState().mergeAcademy(updated);
    refreshUserProfile().catch((error: unknown) =>
      console.warn('[PublicPage] Refreshing the user after the update failed', error),
    );
  };

  const togglePublished = (next: boolean) =>
    publish.mutate(
      { id: academy.id, data: { has_landing_page: next } },
      {
        onSuccess: afterSave,
        onError: (error) =>
          showAlert({
            title: t('common:errors.title'),
            message: error.message || t('publicPage.errors.updateFailed'),
          }),
      },
    );

  const save = () =>
    saveSections.mutate(
      { id: academy.id, data: sections },
      {
        onSuccess: (updated) => {
          afterSave(updated);
          setEdits({});
          toast.success(t('publicPage.saveSuccess'));
        },
        onError: () => toast.error(t('publicPage.saveError')),
      },
    );

  const copy = async () => {
    if (await copyText(url)) toast.success(t('publicPage.urlCopied'));
  };

  return (
    <Stack gap="md">
      <Card withBorder radius="md" p="md">
        <Switch
          data-testid="public-page-toggle"
          checked={published}
          disabled={publish.isPending}
          onChange={(event) => togglePublished(event.currentTarget.checked)}
          label={t('publicPage.toggleLabel')}
          description={t('publicPage.toggleDescription', { url })}
        />
        {published && (
          <Text size="xs" c="dimmed" mt="xs">
            {t('publicPage.toggleWarning')}
          </Text>
        )}
      </Card>

      {published && (
        <>
          <Card withBorder radius="md" p="md">
            <Stack gap="xs">
              <Text fw={600}>{t('publicPage.coverLabel')}</Text>
              <Text size="sm" c="dimmed">
                {t('publicPage.coverDescription')}
              </Text>
              <Center>
                <AcademyCoverManager academy={academy} width={coverWidth} />
              </Center>
            </Stack>
          </Card>

          <Card withBorder radius="md" p="md">
            <Stack gap="sm">
              <Text fw={600}>{t('publicPage.sectionsTitle')}</Text>
              {SECTIONS.map((key) => (
                <Switch
                  key={key}
                  data-testid={`public-page-section-${key}`}
                  checked={sections[key]}
                  onChange={(event) => {
                    const checked = event.currentTarget.checked;
                    setEdits((current) => ({ ...current, [key]: checked }));
                  }}
                  label={t(`publicPage.sections.${SECTION_KEYS[key]}.label`)}
                  description={t(`publicPage.sections.${SECTION_KEYS[key]}.description`)}
                />
              ))}
              {sectionsDiffer(sections, stored) && (
                <Button data-testid="public-page-save" onClick={save} loading={saveSections.isPending}>
                  {t('publicPage.save')}
                </Button>
              )}
            </Stack>
          </Card>

          {academy.slug && (
            <Card withBorder radius="md" p="md">
              <Stack gap="sm">
                <Text fw={600}>{t('publicPage.urlLabel')}</Text>
                <Group gap="xs" wrap="nowrap">
                  <Text size="sm" style={{ overflowWrap: 'anywhere', flex: 1 }} data-testid="public-page-url">
                    {url}
                  </Text>
                  <ActionIcon variant="subtle" onClick={() => void copy()} aria-label={t('publicPage.copy')}>
                    <Icon name="content_copy" />
                  </ActionIcon>
                </Group>
                <Group grow>
                  <Button
                    variant="light"
                    leftSection={<Icon name="open_in_new" />}
                    onClick={() => openLink(url)}
                  >
                    {t('publicPage.viewPage')}
                  </Button>
                  <Button
                    variant="light"
                    leftSection={<Icon name="share" />}
                    onClick={() =>
                      void shareOrCopy({
                        title: academy.name,
                        text: t('publicPage.shareMessage', { academyName: academy.name, url }),
                      })
                    }
                  >
                    {t('publicPage.share')}
                  </Button>
                </Group>
              </Stack>
            </Card>
          )}
        </>
      )}
    </Stack>
  );
}

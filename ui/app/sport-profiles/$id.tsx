import { Center, Loader, Paper, Stack, Text, UnstyledButton, Group } from '@mantine/core';
import { useQuery } from '@tanstack/react-query';
import { createFileRoute, useRouter } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { Icon } from '@/components/Icon';
import { academyQueries } from '@/hooks/academies/queries';
import { useUserSportProfiles } from '@/hooks/sportRecords/useSportRecords';
import { useCanEditSportRecords } from '@/hooks/sportRecords/access';
import { useActiveAcademyId } from '@/stores/profileStore';

export const Route = createFileRoute('/sport-profiles/$id')({
  component: SportProfilesScreen,
});

function SportProfilesScreen() {
  const { t } = useTranslation('profile');
  const close = useCloseModal();
  const { id } = Route.useParams();
  const userId = Number(id) > 0 ? Number(id) : null;
  return (
    <ModalFrame onClose={close} label={t('sportProfiles.title')}>
      <SportProfiles userId={userId} />
    </ModalFrame>
  );
}

function SportProfiles({ userId }: { userId: number | null }) {
  const { t } = useTranslation('profile');
  const router = useRouter();
  const academyId = useActiveAcademyId();
  const academy = useQuery(academyQueries.detail(academyId));
  const profiles = useUserSportProfiles(userId);
  const editor = useCanEditSportRecords(userId);
  const sports = (academy.data?.sports ?? []).filter((sport) => sport.kind !== 'club_activity');

  if (academy.isLoading || profiles.isLoading)
    return (
      <Center p="xl">
        <Loader />
      </Center>
    );
  return (
    <Stack gap="sm" data-testid="sport-profiles">
      <Text fw={700} size="lg">
        {t('sportProfiles.title')}
      </Text>
      {sports.length === 0 && <Text c="dimmed">{t('sportProfiles.empty')}</Text>}
      {sports.map((sport) => {
        const profile = profiles.data?.find((entry) => entry.sport_slug === sport.slug);
        const open = () =>
          void router.navigate({
            to: '/sport-profile-form' as '/',
            search: {
              userId,
              sportSlug: sport.slug,
              sportName: sport.name,
              ...(profile?.description ? { description: profile.description } : {}),
              ...(profile?.gameplan ? { gameplan: profile.gameplan } : {}),
              ...(profile?.gameStyle ? { gameStyle: profile.gameStyle } : {}),
            } as never,
          });
        const card = (
          <Paper withBorder radius="md" p="md">
            <Group justify="space-between" wrap="nowrap">
              <Stack gap={2}>
                <Text fw={600}>{sport.name}</Text>
                <Text size="sm" c="dimmed">
                  {profile?.gameStyle || t('sportProfiles.notConfigured')}
                </Text>
              </Stack>
              {editor && <Icon name="chevron_right" size={20} color="var(--mantine-color-dimmed)" />}
            </Group>
          </Paper>
        );
        return editor ? (
          <UnstyledButton key={sport.slug} onClick={open} data-testid={`sport-profile-${sport.slug}`}>
            {card}
          </UnstyledButton>
        ) : (
          <div key={sport.slug} data-testid={`sport-profile-${sport.slug}`}>
            {card}
          </div>
        );
      })}
    </Stack>
  );
}

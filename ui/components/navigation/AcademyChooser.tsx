import { Avatar, Drawer, Group, Loader, Stack, Text, UnstyledButton } from '@mantine/core';
import { useNavigate } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';
import { Icon } from '@/components/Icon';
import {
  SIDEBAR_CHOOSER_TEXTS,
  academyInitials,
  academyLogoUrl,
  chooserEntries,
  chooserLabel,
  type ChooserEntry,
  type ChooserRoleLabels,
} from '@/components/navigation/academyChooserEntries';
import { useUserAcademies } from '@/hooks/academies/useUserAcademies';
import { analytics } from '@/lib/analytics';
import type { Academy } from '@/services/academiesApi';
import { useDesignStore } from '@/stores/designStore';
import { useCurrentRole } from '@/stores/profileRoles';
import {
  useActiveAcademy,
  useActiveAcademyId,
  useIsAcademySwitcherOpen,
  useProfileStore,
} from '@/stores/profileStore';

export type ChooserVariant = 'header' | 'sidebar';

interface ChooserTexts {
  title: string;
  placeholder: string;
  join: string;
  roles: ChooserRoleLabels;
}

function useChooserTexts(variant: ChooserVariant): ChooserTexts {
  const { t } = useTranslation('academy');
  if (variant === 'sidebar') return SIDEBAR_CHOOSER_TEXTS;
  return {
    title: t('switcher.title'),
    placeholder: t('switcher.placeholder'),
    join: t('switcher.join'),
    roles: {
      owner: t('switcher.roles.owner'),
      professor: t('switcher.roles.professor'),
      student: t('switcher.roles.student'),
      admin: t('switcher.roles.admin'),
      member: t('switcher.roles.member'),
    },
  };
}

export function AcademyLogo({ academy, size = 36 }: { academy: Academy | null; size?: number }) {
  const url = academy ? academyLogoUrl(academy) : null;
  return (
    <Avatar src={url} size={size} radius="xl" color="brand" alt="">
      {academy ? academyInitials(academy.name) : <Icon name="school" size={size * 0.55} />}
    </Avatar>
  );
}

/** The row that opens the chooser: logo and name, or the logo alone in a narrow side bar. */
export function AcademyChooserTrigger({
  variant,
  compact = false,
}: {
  variant: ChooserVariant;
  compact?: boolean;
}) {
  const texts = useChooserTexts(variant);
  const academy = useActiveAcademy();
  const activeAcademyId = useActiveAcademyId();
  const open = useProfileStore((state) => state.openAcademySwitcher);
  const { isLoading } = useUserAcademies();
  const current = activeAcademyId !== null ? academy : null;
  const name = current?.name || texts.placeholder;
  const onOpen = () => {
    if (variant === 'header') analytics.track('academy_switcher_opened');
    open();
  };
  return (
    <UnstyledButton
      onClick={onOpen}
      aria-label={`${texts.title}: ${name}`}
      aria-haspopup="dialog"
      data-testid={`academy-chooser-${variant}`}
      style={{ borderRadius: 8, padding: 6, width: compact ? undefined : '100%' }}
    >
      <Group gap="sm" wrap="nowrap" justify={compact ? 'center' : 'flex-start'}>
        {variant === 'sidebar' && isLoading ? (
          <Loader size={36} type="oval" />
        ) : (
          <AcademyLogo academy={current} />
        )}
        {!compact && (
          <>
            <Text fw={600} size="sm" truncate style={{ flex: 1 }}>
              {name}
            </Text>
            <Icon name="unfold_more" size={18} />
          </>
        )}
      </Group>
    </UnstyledButton>
  );
}

/** The list of the user's academies as a bottom sheet; choosing one makes it current. */
export function AcademyChooserSheet({ variant }: { variant: ChooserVariant }) {
  const texts = useChooserTexts(variant);
  const opened = useIsAcademySwitcherOpen();
  const close = useProfileStore((state) => state.closeAcademySwitcher);
  const setActiveAcademy = useProfileStore((state) => state.setActiveAcademy);
  const activeAcademyId = useActiveAcademyId();
  const academy = useActiveAcademy();
  const role = useCurrentRole();
  const navigate = useNavigate();
  const { data, isLoading } = useUserAcademies();
  const entries = chooserEntries(data ?? [], activeAcademyId !== null ? academy : null, role);

  const choose = (entry: ChooserEntry) => {
    useDesignStore.getState().setShowSubscribedCoursesOnly(false);
    setActiveAcademy(entry.academy.id, entry.academy);
    if (variant === 'header') {
      analytics.track('academy_switched', { academy_id: entry.academy.id, academy_name: entry.academy.name });
    }
    close();
    void navigate({ to: '/', replace: true });
  };

  return (
    <Drawer
      opened={opened}
      onClose={close}
      position="bottom"
      title={<Text fw={700}>{texts.title}</Text>}
      styles={{
        inner: { justifyContent: 'center' },
        content: {
          flex: '0 0 auto',
          width: '100%',
          maxWidth: 560,
          height: 'auto',
          maxHeight: '80vh',
          borderRadius: '16px 16px 0 0',
        },
      }}
    >
      <Stack gap={4} pb="md" role="listbox" aria-label={texts.title}>
        {isLoading && entries.length === 0 && <Loader mx="auto" my="md" />}
        {entries.map((entry) => {
          const selected = entry.academy.id === activeAcademyId;
          return (
            <UnstyledButton
              key={entry.academy.id}
              role="option"
              aria-selected={selected}
              onClick={() => choose(entry)}
              p="sm"
              style={{
                borderRadius: 8,
                background: selected ? 'var(--mantine-primary-color-light)' : undefined,
              }}
            >
              <Group wrap="nowrap">
                <AcademyLogo academy={entry.academy} />
                <Text style={{ flex: 1 }}>{chooserLabel(entry, entries, texts.roles)}</Text>
                {selected && <Icon name="check" color="var(--mantine-primary-color-filled)" />}
              </Group>
            </UnstyledButton>
          );
        })}
        <UnstyledButton
          p="sm"
          style={{ borderRadius: 8 }}
          onClick={() => {
            close();
            void navigate({ to: '/join-academy' as '/' });
          }}
        >
          <Group wrap="nowrap">
            <Avatar radius="xl" size={36}>
              <Icon name="add" />
            </Avatar>
            <Text>{texts.join}</Text>
          </Group>
        </UnstyledButton>
      </Stack>
    </Drawer>
  );
}

import {
  ActionIcon,
  Anchor,
  Badge,
  Box,
  Button,
  Center,
  Drawer,
  Group,
  SegmentedControl,
  Stack,
  Switch,
  Text,
  Title,
} from '@mantine/core';
import { useQuery } from '@tanstack/react-query';
import { createFileRoute, useRouter } from '@tanstack/react-router';
import { useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { TrainingStatistics } from '@/components/attendance/TrainingStatistics';
import { Icon } from '@/components/Icon';
import { SecuritySection } from '@/components/auth/SecuritySection';
import { academyQueries } from '@/hooks/academies/queries';
import { BeltDot } from '@/components/graduations/BeltDot';
import { ProfilePhotoManager } from '@/components/pictures/ProfilePhotoManager';
import { EmailVerificationBanner } from '@/components/profile/EmailVerificationBanner';
import { LanguagePicker } from '@/components/profile/LanguagePicker';
import { ProfileRow, ProfileSection } from '@/components/profile/ProfileSection';
import { ThemeVariantPicker } from '@/components/profile/ThemeVariantPicker';
import { SportRecordRows } from '@/components/sportRecords/SportRecordRows';
import { calculateCompetitionAgeCategory } from '@/constants/ageCategories';
import { Config } from '@/constants/config';
import { THEME_VARIANT_NAMES, type ThemeMode } from '@/constants/themePalettes';
import { getWeightCategoryLabel } from '@/constants/weightCategories';
import { useCurrentAcademyRefresh } from '@/hooks/academies/useCurrentAcademyRefresh';
import { useShareInviteCode } from '@/hooks/academies/useShareInviteCode';
import { useAuth } from '@/hooks/auth/useAuth';
import { useBeltLabel } from '@/hooks/grades/useGrades';
import { useResponsiveLayout } from '@/hooks/navigation/useResponsiveLayout';
import { showAlert } from '@/lib/alerts';
import { analytics } from '@/lib/analytics';
import { mailLinkFor, mapsLinkFor, openLink, phoneLinkFor } from '@/lib/externalLinks';
import type { Academy } from '@/services/academiesApi';
import type { User } from '@/services/authApi';
import { useAnalyticsConsentStore } from '@/stores/analyticsConsentStore';
import { useDesignStore } from '@/stores/designStore';
import { useCurrentLanguage, useLanguagePreference } from '@/stores/languageStore';
import { markEverLoggedIn } from '@/stores/onboardingStore';
import { useIsAcademyOwner } from '@/stores/profileRoles';
import { useProfileStore } from '@/stores/profileStore';
import { useThemeStore, useThemeVariant } from '@/stores/themeStore';
import { formatBirthday, fullNameOf } from '@/utils/profileDisplay';

const NEXT_THEME_MODE: Record<ThemeMode, ThemeMode> = { system: 'light', light: 'dark', dark: 'system' };
const THEME_MODE_ICON: Record<ThemeMode, string> = {
  system: 'brightness_auto',
  light: 'light_mode',
  dark: 'dark_mode',
};

/** Screens this hub links to that may not be part of the build yet; their rows show once they are. */
function useRouteExists() {
  const router = useRouter();
  return (path: string) => (router.routesByPath as unknown as Record<string, unknown>)[path] !== undefined;
}

/** The current academy's record: the user's own over the fetched details. */
function useCurrentAcademy(): Academy | null {
  const id = useProfileStore((state) => state.activeAcademyId);
  const own = useProfileStore((state) => state.user?.academy ?? null);
  // What the academy screens already fetched; the hub itself asks for nothing more.
  const { data: cached } = useQuery({ ...academyQueries.detail(id), enabled: false });
  return useMemo(() => {
    if (id === null) return null;
    if (own && own.id === id) return { ...cached, ...own } as Academy;
    return cached ?? null;
  }, [id, own, cached]);
}

function academyAddress(academy: Academy): string | null {
  if (academy.address?.trim()) return academy.address.trim();
  const places = academy.addresses ?? [];
  const place = places.find((entry) => entry.is_primary) ?? places[0];
  return place?.formatted_address?.trim() || null;
}

function AccountInformation({ user }: { user: User }) {
  const { t } = useTranslation('profile');
  const language = useCurrentLanguage();
  const birthday = formatBirthday(user.birthday, language);
  const category =
    user.category === 'professor' || user.category === 'student'
      ? t(`category.${user.category}`)
      : user.category;

  return (
    <Stack gap="xs">
      <ProfileSection title={t('accountInfo.title')} testId="account-info">
        <ProfileRow
          icon="person"
          label={t('accountInfo.fullName')}
          value={fullNameOf(user) ?? t('accountInfo.notProvided')}
          testId="account-full-name"
        />
        <ProfileRow
          icon="mail"
          label={t('accountInfo.email')}
          value={user.email}
          selectable
          testId="account-email"
        />
        {birthday && <ProfileRow icon="cake" label={t('accountInfo.birthday')} value={birthday} />}
        {category && <ProfileRow icon="badge" label={t('accountInfo.category')} value={category} />}
      </ProfileSection>
      <SecuritySection />
    </Stack>
  );
}

function PersonalInformation({ user }: { user: User }) {
  const { t } = useTranslation('profile');
  if (!user.phoneNumber && !user.country) return null;
  return (
    <ProfileSection title={t('personalInfo.title')}>
      {user.phoneNumber && (
        <ProfileRow icon="phone" label={t('personalInfo.phone')} value={user.phoneNumber} selectable />
      )}
      {user.country && <ProfileRow icon="public" label={t('personalInfo.country')} value={user.country} />}
    </ProfileSection>
  );
}

function MyAcademy() {
  const { t } = useTranslation(['profile', 'common']);
  const academy = useCurrentAcademy();
  const isOwner = useIsAcademyOwner();
  const routeExists = useRouteExists();
  const router = useRouter();
  const { shareInviteCode } = useShareInviteCode();
  if (!academy || academy.draft) return null;

  const address = academyAddress(academy);
  const manageRoute = ['/owner/dashboard', '/owner/academy-edit'].find(routeExists);

  const openPhone = (phone: string) => {
    const link = phoneLinkFor(phone);
    if (!link) {
      showAlert({ title: t('errors.phoneUnavailable'), message: t('errors.cannotOpenPhone') });
      return;
    }
    try {
      openLink(link);
    } catch (error) {
      console.warn('[Profile] Opening the phone failed', error);
      showAlert({ title: t('common:errors.generic'), message: t('errors.phoneError') });
    }
  };
  const openMail = (email: string) => {
    const link = mailLinkFor(email);
    if (!link) {
      showAlert({ title: t('errors.mailUnavailable'), message: t('errors.cannotOpenMail') });
      return;
    }
    try {
      openLink(link);
    } catch (error) {
      console.warn('[Profile] Opening the e-mail failed', error);
      showAlert({ title: t('common:errors.generic'), message: t('errors.mailError') });
    }
  };
  const shareCode = async () => {
    await shareInviteCode();
    analytics.track('invite_code_shared', { academy_id: academy.id });
  };
  const openMaps = (text: string) => {
    const link = mapsLinkFor(text);
    if (link) openLink(link);
  };

  return (
    <ProfileSection title={t('academy.title')} testId="my-academy">
      <ProfileRow
        icon="sports_martial_arts"
        label={academy.name}
        right={
          isOwner ? (
            <Badge variant="light" color="yellow">
              {t('academy.ownerBadge')}
            </Badge>
          ) : undefined
        }
      />
      {address && (
        <ProfileRow
          icon="place"
          label={t('academy.address')}
          value={address}
          onPress={() => openMaps(address)}
        />
      )}
      {academy.phone && (
        <ProfileRow
          icon="call"
          label={t('academy.phone')}
          value={academy.phone}
          onPress={() => openPhone(academy.phone!)}
        />
      )}
      {academy.email && (
        <ProfileRow
          icon="alternate_email"
          label={t('academy.email')}
          value={academy.email}
          onPress={() => openMail(academy.email!)}
        />
      )}
      {isOwner && academy.join_code && (
        <ProfileRow
          icon="qr_code_2"
          label={t('academy.inviteCode')}
          onPress={() => void shareCode()}
          testId="invite-code"
          right={<Icon name="share" size={20} color="var(--mantine-color-dimmed)" />}
          value={
            <Text ff="monospace" fw={600} style={{ userSelect: 'text' }}>
              {academy.join_code}
            </Text>
          }
        />
      )}
      {isOwner && manageRoute && (
        <ProfileRow
          icon="settings"
          label={t('academy.manage')}
          onPress={() => void router.navigate({ to: manageRoute as '/' })}
          testId="manage-academy"
        />
      )}
    </ProfileSection>
  );
}

function Progression({ user }: { user: User }) {
  const { t } = useTranslation(['profile', 'common']);
  const beltLabel = useBeltLabel();
  const ageCategory = calculateCompetitionAgeCategory(user.birthday) ?? (user.ageCategory || null);
  if (!user.beltColor && !ageCategory && !user.weightCategory) return null;
  return (
    <ProfileSection title={t('progression.title')} testId="progression">
      {user.beltColor && (
        <ProfileRow
          icon="military_tech"
          label={t('progression.belt')}
          value={
            <Group gap="xs" wrap="nowrap">
              <BeltDot code={user.beltColor} />
              <span>{beltLabel(user.beltColor)}</span>
            </Group>
          }
        />
      )}
      {ageCategory && (
        <ProfileRow
          icon="cake"
          label={t('progression.ageCategory')}
          value={t(`common:ageCategories.${ageCategory}`, { defaultValue: ageCategory })}
        />
      )}
      {user.weightCategory && (
        <ProfileRow
          icon="monitor_weight"
          label={t('progression.weightCategory')}
          value={getWeightCategoryLabel(user.weightCategory)}
        />
      )}
    </ProfileSection>
  );
}

function Appearance({ user }: { user: User }) {
  const { t } = useTranslation(['profile', 'common']);
  const mode = useThemeStore((state) => state.mode);
  const variant = useThemeVariant();
  const preference = useLanguagePreference();
  const classItemDesign = useDesignStore((state) => state.classItemDesign);
  const consented = useAnalyticsConsentStore((state) => state.hasConsented === true);
  const [sheet, setSheet] = useState<'language' | 'variant' | null>(null);

  const cycleMode = () => {
    const next = NEXT_THEME_MODE[mode];
    useThemeStore.getState().setMode(next);
    analytics.track('theme_changed', { mode: next, variant });
  };

  const setConsent = (on: boolean) => {
    if (on) {
      useAnalyticsConsentStore.getState().answer(true);
      analytics.identify(String(user.id), {
        email: user.email,
        firstName: user.firstName,
        lastName: user.lastName,
        role: user.role ?? null,
      });
    } else {
      analytics.reset();
      useAnalyticsConsentStore.getState().answer(false);
    }
  };

  return (
    <ProfileSection title={t('appearance.title')} testId="appearance">
      <ProfileRow
        icon={THEME_MODE_ICON[mode]}
        label={t('appearance.theme')}
        right={
          <Button
            variant="light"
            size="xs"
            onClick={cycleMode}
            leftSection={<Icon name={THEME_MODE_ICON[mode]} size={16} />}
            data-testid="theme-mode-button"
          >
            {t(`appearance.themeModes.${mode}`)}
          </Button>
        }
      />
      <ProfileRow
        icon="translate"
        label={t('appearance.language')}
        value={t(`settings.language.${preference}`, { defaultValue: preference })}
        onPress={() => setSheet('language')}
        testId="language-row"
      />
      <ProfileRow
        icon="palette"
        label={t('appearance.colorVariant')}
        value={THEME_VARIANT_NAMES[variant]}
        onPress={() => setSheet('variant')}
      />
      <ProfileRow
        icon="view_agenda"
        label={t('appearance.classCards')}
        right={
          <SegmentedControl
            size="xs"
            value={classItemDesign}
            onChange={(value) => useDesignStore.getState().setClassItemDesign(value as 'classic' | 'compact')}
            data={[
              { value: 'classic', label: t('design.classic') },
              { value: 'compact', label: t('design.compact') },
            ]}
          />
        }
      />
      <ProfileRow
        icon="insights"
        label={t('appearance.analytics')}
        value={consented ? t('common:analytics.toggle.enabled') : t('common:analytics.toggle.disabled')}
        right={
          <Switch
            checked={consented}
            onChange={(event) => setConsent(event.currentTarget.checked)}
            aria-label={t('appearance.analytics')}
          />
        }
      />
      <Drawer
        opened={sheet !== null}
        onClose={() => setSheet(null)}
        position="bottom"
        size="60%"
        title={
          <Text fw={700}>
            {sheet === 'language' ? t('appearance.language') : t('appearance.colorVariant')}
          </Text>
        }
        styles={{ content: { maxWidth: 640, margin: '0 auto', borderRadius: '16px 16px 0 0' } }}
      >
        {sheet === 'language' && <LanguagePicker onChosen={() => setSheet(null)} />}
        {sheet === 'variant' && <ThemeVariantPicker onChosen={() => setSheet(null)} />}
      </Drawer>
    </ProfileSection>
  );
}

function AccountActions() {
  const { t } = useTranslation('profile');
  const { logout } = useAuth();
  const routeExists = useRouteExists();
  const router = useRouter();

  const askLogout = () => {
    markEverLoggedIn();
    showAlert({
      title: t('logout.title'),
      message: t('logout.message'),
      buttons: [
        { text: t('logout.cancel'), style: 'cancel' },
        { text: t('logout.confirm'), style: 'destructive', onPress: () => void logout() },
      ],
    });
  };

  return (
    <ProfileSection title={t('account.title')}>
      {routeExists('/edit-profile') && (
        <ProfileRow
          icon="edit"
          label={t('account.editInfo')}
          onPress={() => void router.navigate({ to: '/edit-profile' as '/' })}
        />
      )}
      {routeExists('/changelog') && (
        <ProfileRow
          icon="new_releases"
          label={t('account.changelog')}
          onPress={() => void router.navigate({ to: '/changelog' as '/' })}
        />
      )}
      <ProfileRow
        icon="logout"
        label={t('logout.confirm')}
        color="var(--dojova-error, var(--mantine-color-red-6))"
        onPress={askLogout}
        testId="logout-button"
      />
    </ProfileSection>
  );
}

function LegalLine() {
  const { t } = useTranslation('profile');
  const router = useRouter();
  const go = (path: '/terms-of-service' | '/privacy-policy') => (event: React.MouseEvent) => {
    event.preventDefault();
    void router.navigate({ to: path });
  };
  return (
    <Center>
      <Text size="xs" c="dimmed" ta="center">
        <Anchor size="xs" href="/terms-of-service" onClick={go('/terms-of-service')}>
          {t('legal.terms')}
        </Anchor>
        {' · '}
        <Anchor size="xs" href="/privacy-policy" onClick={go('/privacy-policy')}>
          {t('legal.privacy')}
        </Anchor>
        <br />
        {t('legal.version')} {Config.version}
      </Text>
    </Center>
  );
}

/** The signed-in user's own hub: who he is, his academy, his settings and the way out. */
function ProfileScreen() {
  const { t } = useTranslation('profile');
  const { user, refreshUserProfile } = useAuth();
  const { contentMaxWidth } = useResponsiveLayout();
  const routeExists = useRouteExists();
  const router = useRouter();
  useCurrentAcademyRefresh();

  // Opening the tab shows the account as the service has it now; the stored copy shows meanwhile.
  useEffect(() => {
    refreshUserProfile().catch(() => undefined);
  }, [refreshUserProfile]);

  if (!user) return null;

  return (
    <Box mx="auto" w="100%" maw={contentMaxWidth} p="md" pb="xl" data-testid="profile-screen">
      <Stack gap="lg">
        <Group justify="space-between" wrap="nowrap">
          <Title order={2}>{t('header.title')}</Title>
          {routeExists('/edit-profile') && (
            <ActionIcon
              variant="light"
              size="lg"
              aria-label={t('account.editInfo')}
              onClick={() => void router.navigate({ to: '/edit-profile' as '/' })}
            >
              <Icon name="edit" size={20} />
            </ActionIcon>
          )}
        </Group>

        {user.status === 'pending' && user.email && <EmailVerificationBanner email={user.email} />}

        <Stack align="center" gap="xs">
          <ProfilePhotoManager user={user} size={120} />
          <Text fw={600} size="lg" ta="center">
            {fullNameOf(user) ?? user.email}
          </Text>
        </Stack>

        <SportRecordRows
          userId={user.id}
          condition={user.condition}
          conditionDescription={user.conditionDescription}
        />
        <TrainingStatistics userId={user.id} />
        <AccountInformation user={user} />
        <PersonalInformation user={user} />
        <MyAcademy />
        <Progression user={user} />
        <Appearance user={user} />
        <AccountActions />
        <LegalLine />
      </Stack>
    </Box>
  );
}

export const Route = createFileRoute('/(app)/(tabs)/profil')({
  staticData: {
    title: 'profil',
    nav: { key: 'profil', icon: 'person', section: 'bottom', order: 70, audience: 'everyone' },
    palette: { key: 'profile', kind: 'navigation', icon: 'person', audience: 'everyone', order: 50 },
  },
  component: ProfileScreen,
});

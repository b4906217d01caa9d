import { Button, Group, List, Text } from '@mantine/core';
import { useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { analytics } from '@/lib/analytics';
import { useAuthStore } from '@/stores/authStore';
import { isConsentReaskDue, useAnalyticsConsentStore } from '@/stores/analyticsConsentStore';
import { useProfileStore } from '@/stores/profileStore';
import { LazyModal } from '@/components/feedback/LazyModal';

/**
 * Asks once whether usage statistics may be collected, and again when the answer is older than
 * 180 days. Shown only to a signed-in user inside the application, never over the sign-in screens.
 */
export function ConsentPrompt({ insideApplication }: { insideApplication: boolean }) {
  const { t } = useTranslation('common');
  const { isHydrated, hasConsented, consentedAt, answer, clear } = useAnalyticsConsentStore();
  const token = useAuthStore((state) => state.token);
  const settled = useRef(false);

  useEffect(() => {
    if (!isHydrated || settled.current) return;
    settled.current = true;
    if (hasConsented === null) return;
    if (isConsentReaskDue(consentedAt, Date.now())) clear();
    else if (hasConsented === false) analytics.reset();
  }, [isHydrated, hasConsented, consentedAt, clear]);

  const opened = isHydrated && !!token && insideApplication && hasConsented === null;

  const accept = () => {
    answer(true);
    const user = useProfileStore.getState().user;
    if (user) {
      analytics.identify(String(user.id), {
        email: user.email,
        firstName: user.firstName,
        lastName: user.lastName,
        role: user.role ?? null,
      });
    }
  };
  const decline = () => {
    analytics.reset();
    answer(false);
  };

  return (
    <LazyModal
      opened={opened}
      onClose={decline}
      withCloseButton={false}
      closeOnClickOutside={false}
      title={<Text fw={700}>{t('analytics.consent.title')}</Text>}
      centered
    >
      <Text mb="sm">{t('analytics.consent.subtitle')}</Text>
      <List mb="md" spacing="xs">
        <List.Item>{t('analytics.consent.benefits.improve')}</List.Item>
        <List.Item>{t('analytics.consent.benefits.privacy')}</List.Item>
      </List>
      <Group justify="flex-end">
        <Button variant="default" onClick={decline}>
          {t('analytics.consent.buttons.decline')}
        </Button>
        <Button onClick={accept} data-autofocus>
          {t('analytics.consent.buttons.accept')}
        </Button>
      </Group>
    </LazyModal>
  );
}

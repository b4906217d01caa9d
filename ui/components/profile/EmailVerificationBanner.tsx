import { Alert, Button, Group, Stack, Text } from '@mantine/core';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Icon } from '@/components/Icon';
import { useVerificationResend } from '@/hooks/auth/useVerificationResend';
import { showAlert } from '@/lib/alerts';
import { formatCountdown } from '@/utils/emailVerificationLimits';

/** The banner stays out of sight this long while the counters are read, so it does not flicker. */
export const BANNER_SETTLE_MS = 1000;

// The outcome of a send is told in these fixed texts, the same in every language.
const SENT_TITLE = 'Email envoyé';
const SENT_MESSAGE = 'Un nouvel email de vérification a été envoyé. Vérifiez votre boîte mail et vos spams.';
const FAILED_TITLE = 'Erreur';
const FAILED_MESSAGE = "Impossible d'envoyer l'email de vérification";

/** Reminds a user whose address is not verified yet, with a limited "Resend". */
export function EmailVerificationBanner({ email }: { email: string }) {
  const { t } = useTranslation('profile');
  const resend = useVerificationResend(email);
  const [settled, setSettled] = useState(false);

  useEffect(() => {
    const timer = setTimeout(() => setSettled(true), BANNER_SETTLE_MS);
    return () => clearTimeout(timer);
  }, []);

  if (!settled || resend.isLoading) return null;

  const send = () =>
    resend.send().then(
      () => showAlert({ title: SENT_TITLE, message: SENT_MESSAGE }),
      (error: unknown) =>
        showAlert({
          title: FAILED_TITLE,
          message: error instanceof Error && error.message ? error.message : FAILED_MESSAGE,
        }),
    );

  const counting = resend.remainingMs > 0;

  return (
    <Alert
      color="orange"
      variant="light"
      icon={<Icon name="mark_email_unread" size={20} />}
      data-testid="email-verification-banner"
    >
      <Group justify="space-between" align="center" gap="sm">
        <Stack gap={2} style={{ flex: '1 1 220px', minWidth: 0 }}>
          <Text fw={600}>{t('emailVerification.title')}</Text>
          <Text size="sm" style={{ overflowWrap: 'anywhere' }}>
            {t('emailVerification.checkEmail', { email })}
          </Text>
          {counting && (
            <Text size="sm" c="dimmed" data-testid="email-verification-countdown">
              {t('emailVerification.nextSendIn', { time: formatCountdown(resend.remainingMs) })}
            </Text>
          )}
          {!counting && resend.limitReached && (
            <Text size="sm" c="dimmed">
              {t('emailVerification.limitReached')}
            </Text>
          )}
        </Stack>
        <Button
          variant="light"
          color="orange"
          onClick={() => void send()}
          disabled={!resend.canSend}
          loading={resend.isSending}
        >
          {t('emailVerification.resendButton')}
        </Button>
      </Group>
    </Alert>
  );
}

import { Alert, Button, Group, Stack, Text } from '@mantine/core';
import { useRouter } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';
import { GatingFrame, GatingText } from '@/components/gating/GatingFrame';
import { showsVerificationCard } from '@/components/gating/verificationCard';
import { Icon } from '@/components/Icon';
import { AcademyChooserTrigger } from '@/components/navigation/AcademyChooser';
import { useScreens } from '@/hooks/navigation/useScreens';
import { useVerificationResend } from '@/hooks/auth/useVerificationResend';
import { toast } from '@/lib/toast';
import { useUser } from '@/stores/profileStore';
import { formatCountdown } from '@/utils/emailVerificationLimits';

export type MembershipWaitStatus = 'pending_for_approval' | 'blocked';

/** A membership the academy has not accepted yet, or has withdrawn. */
export function PendingApprovalView({
  academyName,
  status,
}: {
  academyName?: string | null;
  status: MembershipWaitStatus;
}) {
  const { t } = useTranslation('common');
  const router = useRouter();
  const user = useUser();
  const blocked = status === 'blocked';
  // The button shows once the profile editor is part of the build.
  const profileEditorExists = useScreens().some((screen) => screen.path === '/edit-profile');
  const name = academyName || t('fallback.academyName');

  return (
    <Stack gap="md" w="100%" maw={560} mx="auto">
      {/* Another academy may be usable: the switcher stays within reach. */}
      <AcademyChooserTrigger variant="header" />
      <GatingFrame
        icon={blocked ? 'block' : 'hourglass_top'}
        color={blocked ? 'red' : 'orange'}
        title={blocked ? t('pendingApproval.titleBlocked') : t('pendingApproval.titlePending')}
        testId="pending-approval-view"
      >
        <Text fw={600}>{name}</Text>
        <GatingText>
          {blocked ? t('pendingApproval.descriptionBlocked') : t('pendingApproval.descriptionPending')}
        </GatingText>
        {!blocked && (
          <>
            <Alert
              variant="light"
              color="blue"
              icon={<Icon name="lightbulb" size={20} />}
              w="100%"
              ta="start"
            >
              {t('pendingApproval.tip')}
            </Alert>
            {profileEditorExists && (
              <Button
                leftSection={<Icon name="person" size={20} />}
                onClick={() => void router.navigate({ to: '/edit-profile' as '/' })}
              >
                {t('pendingApproval.profileButton')}
              </Button>
            )}
          </>
        )}
      </GatingFrame>
      {user && showsVerificationCard(blocked, user) && <EmailVerificationCard email={user.email} />}
    </Stack>
  );
}

function EmailVerificationCard({ email }: { email: string }) {
  const { t } = useTranslation('common');
  const resend = useVerificationResend(email);

  const send = async () => {
    try {
      await resend.send();
      toast.success(t('emailAlert.sent'));
    } catch (error) {
      toast.error(t('errors.title'), (error instanceof Error && error.message) || t('errors.generic'));
    }
  };

  return (
    <Alert
      variant="light"
      color="yellow"
      icon={<Icon name="mark_email_unread" size={22} />}
      title={t('emailAlert.title')}
      data-testid="email-verification-card"
    >
      <Stack gap="xs">
        <Text size="sm">{t('emailAlert.description')}</Text>
        <Group justify="space-between" gap="xs">
          <Text size="xs" c="dimmed" aria-live="polite">
            {resend.limitReached
              ? t('emailAlert.limitReached')
              : resend.remainingMs > 0
                ? t('emailAlert.nextSend', { time: formatCountdown(resend.remainingMs) })
                : null}
          </Text>
          <Button
            size="xs"
            variant="outline"
            color="orange"
            onClick={() => void send()}
            disabled={!resend.canSend}
            loading={resend.isSending}
          >
            {t('buttons.resend')}
          </Button>
        </Group>
      </Stack>
    </Alert>
  );
}

import { Alert, Button, Group, Modal, Stack, Text, TextInput } from '@mantine/core';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { countdown, emailChangeErrorKey, emailProblem } from '@/components/profile/emailChange';
import { refreshUserProfile } from '@/hooks/auth/session';
import { useConfirmEmailUpdate, useRequestEmailUpdate } from '@/hooks/profile/useProfileEditing';
import { toast } from '@/lib/toast';

/**
 * Changing the sign-in address: the new address gets a 6-digit code (and a link); the change
 * happens once the code is typed here or the link is opened.
 */
export function EmailChangeDialog({
  opened,
  onClose,
  userId,
  currentEmail,
}: {
  opened: boolean;
  onClose(): void;
  userId: number;
  currentEmail: string;
}) {
  const { t } = useTranslation('profile');
  // The steps are mounted afresh at each opening, so every opening starts at the first step.
  return (
    <Modal opened={opened} onClose={onClose} title={t('emailChangeModal.title')} centered>
      {opened && <EmailChangeSteps onClose={onClose} userId={userId} currentEmail={currentEmail} />}
    </Modal>
  );
}

function EmailChangeSteps({
  onClose,
  userId,
  currentEmail,
}: {
  onClose(): void;
  userId: number;
  currentEmail: string;
}) {
  const { t } = useTranslation('profile');
  const request = useRequestEmailUpdate();
  const confirm = useConfirmEmailUpdate();
  const [step, setStep] = useState<'email' | 'code'>('email');
  const [newEmail, setNewEmail] = useState('');
  const [code, setCode] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [expiresAt, setExpiresAt] = useState<number | null>(null);
  const [now, setNow] = useState(() => Date.now());
  const startEmail = useRef(currentEmail);

  const remaining = expiresAt === null ? 0 : expiresAt - now;
  useEffect(() => {
    if (step !== 'code' || expiresAt === null) return;
    const timer = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(timer);
  }, [step, expiresAt]);
  const expired = step === 'code' && expiresAt !== null && remaining <= 0;
  const shownError = error ?? (expired ? t('emailChangeModal.errors.expiredWithPrompt') : null);

  const finish = () => {
    toast.success(t('emailChangeModal.toast.success'));
    onClose();
  };

  // Confirmed through the e-mailed link in another window: noticed when this one is back.
  useEffect(() => {
    if (step !== 'code') return;
    const onVisible = () => {
      if (document.visibilityState !== 'visible') return;
      refreshUserProfile()
        .then((user) => {
          if (user.email && user.email.toLowerCase() !== startEmail.current.toLowerCase()) finish();
        })
        .catch(() => undefined);
    };
    document.addEventListener('visibilitychange', onVisible);
    window.addEventListener('focus', onVisible);
    return () => {
      document.removeEventListener('visibilitychange', onVisible);
      window.removeEventListener('focus', onVisible);
    };
  });

  const send = () => {
    const problem = emailProblem(newEmail, currentEmail);
    if (problem) {
      setError(t(`emailChangeModal.errors.${problem}`));
      return;
    }
    setError(null);
    request.mutate(
      { userId, newEmail: newEmail.trim() },
      {
        onSuccess: (answer) => {
          setExpiresAt(answer.expiresAt ? Date.parse(answer.expiresAt) : Date.now() + 15 * 60_000);
          setNow(Date.now());
          setCode('');
          setStep('code');
          if (answer.code)
            toast.info(
              t('emailChangeModal.toast.devTitle'),
              t('emailChangeModal.toast.devMessage', { code: answer.code }),
            );
        },
        onError: (failure) => setError(t(emailChangeErrorKey(failure.message))),
      },
    );
  };

  const submitCode = () => {
    if (!code) return setError(t('emailChangeModal.errors.codeRequired'));
    if (!/^\d{6}$/.test(code)) return setError(t('emailChangeModal.errors.codeLength'));
    setError(null);
    confirm.mutate(
      { userId, code },
      {
        onSuccess: async () => {
          await refreshUserProfile().catch(() => undefined);
          finish();
        },
        onError: (failure) => setError(t(emailChangeErrorKey(failure.message))),
      },
    );
  };

  return (
    <Stack gap="sm">
      {shownError && (
        <Alert color="red" variant="light" data-testid="email-change-error">
          {shownError}
        </Alert>
      )}
      {step === 'email' ? (
        <>
          <Text size="sm">
            {t('emailChangeModal.currentEmail')} <b>{currentEmail}</b>
          </Text>
          <TextInput
            label={t('emailChangeModal.newEmailLabel')}
            type="email"
            value={newEmail}
            onChange={(event) => setNewEmail(event.currentTarget.value)}
            data-testid="new-email"
          />
          <Text size="xs" c="dimmed">
            {t('emailChangeModal.helpText')}
          </Text>
          <Button onClick={send} disabled={!newEmail.trim()} loading={request.isPending}>
            {t('emailChangeModal.sendCode')}
          </Button>
        </>
      ) : (
        <>
          <Text fw={600}>{t('emailChangeModal.codeSentTitle')}</Text>
          <Text size="sm">{t('emailChangeModal.codeSentMessage', { email: newEmail.trim() })}</Text>
          {remaining > 0 && (
            <Text size="sm" c="dimmed">
              {t('emailChangeModal.timeLeft', { time: countdown(remaining) })}
            </Text>
          )}
          <TextInput
            label={t('emailChangeModal.codeLabel')}
            inputMode="numeric"
            autoComplete="one-time-code"
            value={code}
            onChange={(event) => setCode(event.currentTarget.value.replace(/\D/g, '').slice(0, 6))}
            data-testid="email-code"
          />
          <Group justify="space-between">
            <Button
              variant="default"
              onClick={() => {
                setStep('email');
                setCode('');
                setError(null);
                setExpiresAt(null);
              }}
            >
              {t('emailChangeModal.back')}
            </Button>
            <Group gap="xs">
              <Button variant="subtle" onClick={send} loading={request.isPending}>
                {t('emailChangeModal.resend')}
              </Button>
              <Button
                onClick={submitCode}
                disabled={code.length !== 6 || remaining <= 0}
                loading={confirm.isPending}
              >
                {t('emailChangeModal.confirm')}
              </Button>
            </Group>
          </Group>
        </>
      )}
    </Stack>
  );
}

import { Alert, Button, Stack, Text, TextInput, Title } from '@mantine/core';
import { createFileRoute } from '@tanstack/react-router';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { useScreenSearchParams } from '@/components/navigation/modalLocation';
import { useTransferManagedAccount } from '@/hooks/members/useManagedMembers';
import { analytics } from '@/lib/analytics';
import { ApiError } from '@/services/apiError';

interface TransferSearch {
  userId?: number;
  academyId?: number;
  userName?: string;
}

const positive = (value: unknown) => {
  const n = Number(value);
  return Number.isInteger(n) && n > 0 ? n : undefined;
};

export const Route = createFileRoute('/transfer-account-modal')({
  staticData: { modal: true },
  validateSearch: (search: Record<string, unknown>): TransferSearch =>
    readTransferSearch((name) => search[name]),
  component: TransferAccountScreen,
});

function readTransferSearch(get: (name: string) => unknown): TransferSearch {
  const userName = get('userName');
  return {
    userId: positive(get('userId')),
    academyId: positive(get('academyId')),
    userName: typeof userName === 'string' ? userName : undefined,
  };
}

const EMAIL_SHAPE = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

/** The error text for a refused hand-over: by status, else the service's message. */
function transferError(error: unknown, t: (key: string) => string): string {
  const status = error instanceof ApiError ? error.status : undefined;
  if (status === 409) return t('profile:transferAccountModal.errors.emailInUse');
  if (status === 429) return t('profile:transferAccountModal.errors.rateLimit');
  if (status === 400) return t('profile:transferAccountModal.errors.notManagedUser');
  return (error instanceof Error && error.message) || t('common:errors.generic');
}

function TransferAccountScreen() {
  const { t } = useTranslation(['profile', 'common', 'validation']);
  const close = useCloseModal('/owner/users');
  // Drawn over its caller, the screen reads its own address's query.
  const params = useScreenSearchParams();
  const { userId, academyId, userName } = readTransferSearch((name) => params.get(name) ?? undefined);
  const transfer = useTransferManagedAccount();
  const [email, setEmail] = useState('');
  const [fieldError, setFieldError] = useState<string | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [sentTo, setSentTo] = useState<string | null>(null);

  const submit = () => {
    const value = email.trim();
    if (!value) return setFieldError(t('validation:email.required'));
    if (!EMAIL_SHAPE.test(value)) return setFieldError(t('validation:email.invalid'));
    setFieldError(null);
    setFailure(null);
    if (!userId || !academyId) return setFailure(t('common:errors.generic'));
    transfer.mutate(
      { academyId, userId, email: value },
      {
        onSuccess: () => {
          analytics.track('transfer_account_initiated');
          setSentTo(value);
        },
        onError: (error) => setFailure(transferError(error, t)),
      },
    );
  };

  return (
    <ModalFrame onClose={close} label={t('transferAccountModal.title')}>
      <Stack gap="md" maw={520} mx="auto" w="100%" data-testid="transfer-account">
        <Title order={3}>{t('transferAccountModal.title')}</Title>
        {sentTo ? (
          <>
            <Title order={4}>{t('transferAccountModal.successTitle')}</Title>
            <Text>{t('transferAccountModal.successMessage', { email: sentTo })}</Text>
            <Button onClick={close}>{t('common:buttons.close')}</Button>
          </>
        ) : (
          <>
            {failure && (
              <Alert color="red" variant="light" data-testid="transfer-error">
                {failure}
              </Alert>
            )}
            <Text>{t('transferAccountModal.description', { name: userName ?? '' })}</Text>
            <TextInput
              label={t('transferAccountModal.emailLabel')}
              type="email"
              value={email}
              error={fieldError}
              onChange={(event) => setEmail(event.currentTarget.value)}
              data-testid="transfer-email"
            />
            <Button onClick={submit} loading={transfer.isPending} data-testid="transfer-submit">
              {t('transferAccountModal.submitButton')}
            </Button>
          </>
        )}
      </Stack>
    </ModalFrame>
  );
}

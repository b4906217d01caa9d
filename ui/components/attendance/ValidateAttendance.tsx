import { Button, Loader, Stack, Text, Title } from '@mantine/core';
import { useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { validationFailureText } from '@/components/attendance/validationFailure';
import { storePendingDeepLink } from '@/hooks/auth/pendingDeepLink';
import { useValidateAttendance } from '@/hooks/attendance/useAttendanceMutations';
import { validateAttendancePath } from '@/services/qrAttendanceApi';
import { useIsAuthenticated, useIsInitializing } from '@/stores/authStore';

const CLOSE_AFTER_SUCCESS_MS = 2000;

/** Records the signed-in member as present with the token a scan opened; once per opening. */
export function ValidateAttendance({
  token,
  onClose,
  onSignInNeeded,
}: {
  token: string;
  onClose(): void;
  onSignInNeeded(): void;
}) {
  const { t } = useTranslation('classes');
  const initializing = useIsInitializing();
  const signedIn = useIsAuthenticated();
  const validation = useValidateAttendance();
  const started = useRef(false);
  const sentAway = useRef(false);
  const { mutate } = validation;

  useEffect(() => {
    if (initializing || signedIn || sentAway.current) return;
    sentAway.current = true;
    // The visitor signs in first and lands here again with the same link.
    void storePendingDeepLink(validateAttendancePath(token)).then(onSignInNeeded);
  }, [initializing, signedIn, token, onSignInNeeded]);

  useEffect(() => {
    if (initializing || !signedIn || !token || started.current) return;
    started.current = true;
    mutate(token);
  }, [initializing, signedIn, token, mutate]);

  useEffect(() => {
    if (!validation.isSuccess) return;
    const timer = setTimeout(onClose, CLOSE_AFTER_SUCCESS_MS);
    return () => clearTimeout(timer);
  }, [validation.isSuccess, onClose]);

  if (initializing || !signedIn) return null;

  if (!token)
    return (
      <Outcome title={t('qrAttendance.validate.noTokenTitle')} color="red" onClose={onClose}>
        {t('qrAttendance.validate.noTokenMessage')}
      </Outcome>
    );

  if (validation.isSuccess) {
    const { class_title: classTitle, message } = validation.data;
    return (
      <Stack align="center" gap="sm" p="md" data-testid="validate-success">
        <Title order={3} c="green">
          {t('qrAttendance.validate.successHeadline')}
        </Title>
        {classTitle ? <Text fw={600}>{classTitle}</Text> : null}
        <Text ta="center">{message || t('qrAttendance.validate.successFallback')}</Text>
      </Stack>
    );
  }

  if (validation.isError) {
    const failure = validationFailureText(validation.error.message);
    return (
      <Outcome title={t('qrAttendance.validate.errorHeadline')} color="red" onClose={onClose}>
        {'key' in failure ? t(failure.key) : failure.message}
      </Outcome>
    );
  }

  return (
    <Stack align="center" gap="sm" p="md" data-testid="validate-processing">
      <Loader />
      <Text>{t('qrAttendance.validate.processingTitle')}</Text>
    </Stack>
  );
}

function Outcome({
  title,
  color,
  children,
  onClose,
}: {
  title: string;
  color: string;
  children: React.ReactNode;
  onClose(): void;
}) {
  const { t } = useTranslation('common');
  return (
    <Stack align="center" gap="sm" p="md" data-testid="validate-error">
      <Title order={3} c={color}>
        {title}
      </Title>
      <Text ta="center">{children}</Text>
      <Button variant="default" onClick={onClose}>
        {t('buttons.close')}
      </Button>
    </Stack>
  );
}

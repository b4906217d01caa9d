import { Anchor, Button, Stack, Text, Title } from '@mantine/core';
import { createFileRoute } from '@tanstack/react-router';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { AuthSplitFrame } from '@/components/auth/AuthSplitFrame';
import { CodeInput } from '@/components/auth/CodeInput';
import { FormBanner } from '@/components/auth/FormBanner';
import { MessagePanel } from '@/components/auth/MessagePanel';
import { finishMfaLogin } from '@/hooks/auth/session';
import { codeFailureMessage } from '@/hooks/auth/sessionErrors';
import { useVerifyMfaLogin } from '@/hooks/auth/useMfa';

interface MfaVerifySearch {
  challengeToken?: string;
  email?: string;
}

export const Route = createFileRoute('/(auth)/mfa-verify')({
  validateSearch: (search: Record<string, unknown>): MfaVerifySearch => ({
    ...(typeof search.challengeToken === 'string' && search.challengeToken
      ? { challengeToken: search.challengeToken }
      : {}),
    ...(typeof search.email === 'string' ? { email: search.email } : {}),
  }),
  component: MfaVerifyScreen,
});

function MfaVerifyScreen() {
  const { t } = useTranslation(['auth', 'common']);
  const { challengeToken, email } = Route.useSearch();
  const verify = useVerifyMfaLogin();
  const [useBackup, setUseBackup] = useState(false);
  const [code, setCode] = useState('');
  const [failure, setFailure] = useState<string | null>(null);
  const length = useBackup ? 8 : 6;

  if (!challengeToken) {
    return (
      <AuthSplitFrame formWidth={480}>
        <MessagePanel
          tone="error"
          title={t('mfaVerify.title')}
          message={t('mfaVerify.errors.invalidSession')}
          action={{ label: t('mfaVerify.actions.backToLogin'), to: '/login' }}
        />
      </AuthSplitFrame>
    );
  }

  const submit = (value: string) => {
    if (value.length !== length || verify.isPending) return;
    setFailure(null);
    verify.mutate(
      { challenge_token: challengeToken, mfa_code: value },
      {
        onSuccess: (tokens) => finishMfaLogin(tokens),
        onError: (error) => {
          setFailure(codeFailureMessage(error, t('mfaVerify.errors.invalidCode')));
          setCode('');
        },
      },
    );
  };

  const switchMode = () => {
    setUseBackup((current) => !current);
    setCode('');
  };

  return (
    <AuthSplitFrame formWidth={480}>
      <Stack gap="md" align="center">
        <Title order={2}>{t('mfaVerify.title')}</Title>
        <Text c="dimmed" ta="center">
          {useBackup ? t('mfaVerify.backupPrompt') : t('mfaVerify.appPrompt')}
        </Text>
        {email && (
          <Text size="sm" fw={500}>
            {email}
          </Text>
        )}
        <FormBanner message={failure} />
        <CodeInput
          length={length}
          value={code}
          onChange={setCode}
          onComplete={submit}
          disabled={verify.isPending}
          error={Boolean(failure)}
          label={t('mfaVerify.codeLabel')}
        />
        <Button
          fullWidth
          onClick={() => submit(code)}
          disabled={code.length !== length}
          loading={verify.isPending}
        >
          {t('mfaVerify.actions.verify')}
        </Button>
        <Anchor component="button" type="button" onClick={switchMode} size="sm">
          {useBackup ? t('mfaVerify.actions.useApp') : t('mfaVerify.actions.useBackup')}
        </Anchor>
      </Stack>
    </AuthSplitFrame>
  );
}

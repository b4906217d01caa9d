import {
  Anchor,
  Button,
  Checkbox,
  Code,
  Group,
  List,
  SimpleGrid,
  Stack,
  Text,
  Title,
  UnstyledButton,
} from '@mantine/core';
import { createFileRoute } from '@tanstack/react-router';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { CodeInput } from '@/components/auth/CodeInput';
import { FormBanner } from '@/components/auth/FormBanner';
import { MessagePanel } from '@/components/auth/MessagePanel';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { QrCode } from '@/components/auth/QrCode';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { useMfaSetup, useVerifyMfaSetup } from '@/hooks/auth/useMfa';
import { analytics } from '@/lib/analytics';
import { toast } from '@/lib/toast';

export const Route = createFileRoute('/mfa-setup')({
  staticData: { modal: true },
  component: MfaSetupScreen,
});

async function copy(text: string, title: string) {
  try {
    await navigator.clipboard.writeText(text);
    toast.success(title);
  } catch (error) {
    console.warn('[MFA] Copy failed', error);
  }
}

function MfaSetupScreen() {
  const { t } = useTranslation(['profile', 'common']);
  const close = useCloseModal('/');
  const setup = useMfaSetup();
  const verify = useVerifyMfaSetup();
  const [step, setStep] = useState<'scan' | 'verify' | 'backup'>('scan');
  const [code, setCode] = useState('');
  const [failure, setFailure] = useState<string | null>(null);
  const [saved, setSaved] = useState(false);
  const started = useRef(false);

  useEffect(() => {
    if (started.current) return;
    started.current = true;
    setup.mutate();
  });

  const submit = (value: string) => {
    if (value.length !== 6 || verify.isPending) return;
    setFailure(null);
    verify.mutate(value, {
      onSuccess: () => setStep('backup'),
      onError: (error) => {
        setFailure(error.message || t('mfaSetup.errors.invalidCode'));
        setCode('');
      },
    });
  };

  const done = () => {
    analytics.track('mfa_enabled');
    toast.success(t('mfaSetup.toast.enabledTitle'), t('mfaSetup.toast.enabledMessage'));
    close();
  };

  let body;
  if (setup.isPending || setup.isIdle) {
    body = <MessagePanel tone="waiting" title={t('mfaSetup.loading')} />;
  } else if (setup.isError) {
    body = (
      <Stack align="center">
        <MessagePanel
          tone="error"
          title={t('mfaSetup.title')}
          message={setup.error.message || t('mfaSetup.errors.setupFailed')}
        />
        <Button onClick={close}>{t('common:buttons.close')}</Button>
      </Stack>
    );
  } else if (step === 'scan') {
    const { qr_code_url: address, secret } = setup.data;
    body = (
      <Stack gap="md">
        <Title order={3}>{t('mfaSetup.title')}</Title>
        <List type="ordered" spacing="sm">
          <List.Item>{t('mfaSetup.steps.scan.install')}</List.Item>
          <List.Item>{t('mfaSetup.steps.scan.scan')}</List.Item>
        </List>
        <Group justify="center">
          <QrCode value={address} label={t('mfaSetup.steps.scan.qrLabel')} />
        </Group>
        <Text size="sm" c="dimmed" ta="center">
          {t('mfaSetup.steps.scan.manual')}
        </Text>
        <Group justify="center" gap="xs">
          <Code data-testid="mfa-secret">{secret}</Code>
          <Anchor
            component="button"
            type="button"
            size="sm"
            onClick={() => copy(secret, t('mfaSetup.toast.secretCopied'))}
          >
            {t('mfaSetup.steps.scan.copySecret')}
          </Anchor>
        </Group>
        <Button onClick={() => setStep('verify')}>{t('mfaSetup.steps.scan.continue')}</Button>
      </Stack>
    );
  } else if (step === 'verify') {
    body = (
      <Stack gap="md" align="center">
        <Title order={3}>{t('mfaSetup.steps.verify.title')}</Title>
        <Text c="dimmed" ta="center">
          {t('mfaSetup.steps.verify.prompt')}
        </Text>
        <FormBanner message={failure} />
        <CodeInput
          length={6}
          value={code}
          onChange={setCode}
          onComplete={submit}
          disabled={verify.isPending}
          error={Boolean(failure)}
          label={t('mfaSetup.steps.verify.codeLabel')}
        />
        <Group>
          <Button variant="default" onClick={() => setStep('scan')}>
            {t('mfaSetup.steps.verify.back')}
          </Button>
          <Button onClick={() => submit(code)} disabled={code.length !== 6} loading={verify.isPending}>
            {t('mfaSetup.steps.verify.confirm')}
          </Button>
        </Group>
      </Stack>
    );
  } else {
    const codes = setup.data.backup_codes;
    body = (
      <Stack gap="md">
        <Title order={3}>{t('mfaSetup.steps.backup.title')}</Title>
        <Text c="dimmed">{t('mfaSetup.steps.backup.warning')}</Text>
        <SimpleGrid cols={2} spacing="xs" data-testid="backup-codes">
          {codes.map((backup) => (
            <UnstyledButton
              key={backup}
              onClick={() => copy(backup, t('mfaBackupCodes.toast.codeCopiedTitle'))}
            >
              <Code block ta="center">
                {backup}
              </Code>
            </UnstyledButton>
          ))}
        </SimpleGrid>
        <Button
          variant="light"
          onClick={() => copy(codes.join('\n'), t('mfaBackupCodes.toast.allCopiedTitle'))}
        >
          {t('mfaBackupCodes.copyAll')}
        </Button>
        <Checkbox
          checked={saved}
          onChange={(event) => setSaved(event.currentTarget.checked)}
          label={t('mfaSetup.steps.backup.confirmSaved')}
        />
        <Button onClick={done} disabled={!saved}>
          {t('mfaSetup.steps.backup.done')}
        </Button>
      </Stack>
    );
  }

  return (
    <ModalFrame onClose={close} label={t('mfaSetup.title')}>
      {body}
    </ModalFrame>
  );
}

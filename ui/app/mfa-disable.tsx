import { Alert, Anchor, Button, Group, Stack, Text, Title } from '@mantine/core';
import { createFileRoute } from '@tanstack/react-router';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { CodeInput } from '@/components/auth/CodeInput';
import { FormBanner } from '@/components/auth/FormBanner';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { Icon } from '@/components/Icon';
import { useDisableMfa } from '@/hooks/auth/useMfa';
import { analytics } from '@/lib/analytics';
import { toast } from '@/lib/toast';

export const Route = createFileRoute('/mfa-disable')({
  staticData: { modal: true },
  component: MfaDisableScreen,
});

function MfaDisableScreen() {
  const { t } = useTranslation(['profile', 'common']);
  const close = useCloseModal('/');
  const disable = useDisableMfa();
  const [useBackup, setUseBackup] = useState(false);
  const [code, setCode] = useState('');
  const [failure, setFailure] = useState<string | null>(null);
  const length = useBackup ? 8 : 6;

  const submit = (value: string) => {
    if (value.length !== length || disable.isPending) return;
    setFailure(null);
    disable.mutate(value, {
      onSuccess: () => {
        analytics.track('mfa_disabled');
        toast.success(t('mfaDisable.toast.disabledTitle'));
        close();
      },
      onError: (error) => {
        setFailure(error.message || t('mfaDisable.errors.invalidCode'));
        setCode('');
      },
    });
  };

  return (
    <ModalFrame onClose={close} label={t('mfaDisable.title')}>
      <Stack gap="md" align="center">
        <Title order={3}>{t('mfaDisable.title')}</Title>
        <Alert color="orange" variant="light" icon={<Icon name="warning" size={20} />} w="100%">
          {t('mfaDisable.warning')}
        </Alert>
        <Text c="dimmed" ta="center">
          {useBackup ? t('mfaDisable.backupPrompt') : t('mfaDisable.appPrompt')}
        </Text>
        <FormBanner message={failure} />
        <CodeInput
          length={length}
          value={code}
          onChange={setCode}
          onComplete={submit}
          disabled={disable.isPending}
          error={Boolean(failure)}
          label={t('mfaDisable.codeLabel')}
        />
        <Anchor
          component="button"
          type="button"
          size="sm"
          onClick={() => {
            setUseBackup((current) => !current);
            setCode('');
          }}
        >
          {useBackup ? t('mfaDisable.useApp') : t('mfaDisable.useBackup')}
        </Anchor>
        <Group>
          <Button variant="default" onClick={close}>
            {t('common:buttons.cancel')}
          </Button>
          <Button
            color="red"
            onClick={() => submit(code)}
            disabled={code.length !== length}
            loading={disable.isPending}
          >
            {t('mfaDisable.buttons.disable')}
          </Button>
        </Group>
      </Stack>
    </ModalFrame>
  );
}

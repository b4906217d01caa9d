import { Anchor, Button, Center, Group, Stack, Text, Title } from '@mantine/core';
import { useRouter, type ErrorComponentProps } from '@tanstack/react-router';
import { useEffect, useLayoutEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { Icon } from '@/components/Icon';
import { CONTACT_EMAIL } from '@/constants/config';
import { reportError } from '@/lib/crashReporting';
import { dismissPrepaint } from '@/lib/prepaint/takeover';

function bugReportLink(error: unknown): string {
  const message = error instanceof Error && error.message ? error.message : 'Erreur inconnue';
  const body = `Bonjour,\n\nJ'ai rencontré une erreur dans l'application Dojova :\n\n${message}\n\nMerci.`;
  return `mailto:${CONTACT_EMAIL}?subject=${encodeURIComponent('Bug Report - Dojova')}&body=${encodeURIComponent(body)}`;
}

/** Shown in place of a screen that failed while drawing; Retry draws it again. */
export function ErrorScreen({ error, reset }: ErrorComponentProps) {
  const { t } = useTranslation('common');
  const router = useRouter();

  useEffect(() => reportError(error, { source: 'screen' }), [error]);
  // An early screen drawn by the page shell would hide the failure.
  useLayoutEffect(dismissPrepaint, []);

  const retry = () => {
    reset();
    void router.invalidate();
  };

  return (
    <Center w="100%" h="100%" p="xl" data-testid="error-screen">
      <Stack align="center" gap="md" maw={520} ta="center">
        <Icon name="error_outline" size={56} color="var(--mantine-color-red-6)" />
        <Title order={2}>{t('errorBoundary.title')}</Title>
        <Text c="dimmed">{t('errorBoundary.description')}</Text>
        <Text size="sm">
          {t('errorScreen.contactPrompt')} <Anchor href={bugReportLink(error)}>{CONTACT_EMAIL}</Anchor>
        </Text>
        <Group>
          <Button onClick={retry}>{t('buttons.retry')}</Button>
          <Button variant="default" onClick={() => void router.navigate({ to: '/', replace: true })}>
            {t('errorScreen.homeButton')}
          </Button>
        </Group>
      </Stack>
    </Center>
  );
}

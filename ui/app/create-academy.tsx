import { Alert, Button, Stack, Text, Title } from '@mantine/core';
import { createFileRoute, useNavigate } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';
import { DraftAcademyForm } from '@/components/academies/DraftAcademyForm';
import { Icon } from '@/components/Icon';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { useSubmitDraftAcademy } from '@/hooks/academies/useSubmitDraftAcademy';
import { showAlert } from '@/lib/alerts';

export const Route = createFileRoute('/create-academy')({
  staticData: { modal: true },
  component: CreateAcademyScreen,
});

/**
 * A signed-in user files the request for his own academy. Once filed, an alert says so and its
 * button leads to the home screen, which shows the request waiting for the platform's approval.
 * A refusal is said in an alert too; the form keeps everything typed.
 */
function CreateAcademyScreen() {
  const { t } = useTranslation(['academy', 'onboarding', 'common']);
  const close = useCloseModal('/');
  const navigate = useNavigate();
  const { submit, busy } = useSubmitDraftAcademy({
    fallbackFailure: t('create.errors.generic'),
    onFiled: () =>
      showAlert({
        title: t('create.successTitle'),
        message: t('create.successMessage'),
        buttons: [{ text: t('common:buttons.ok'), onPress: () => void navigate({ to: '/', replace: true }) }],
      }),
    onRefused: (message) => showAlert({ title: t('create.errorTitle'), message }),
  });

  return (
    <ModalFrame onClose={close} label={t('create.title')}>
      <Stack gap="md" maw={640} mx="auto" py="md" data-testid="create-academy-screen">
        <Title order={2}>{t('create.title')}</Title>
        <Text c="dimmed">{t('create.description')}</Text>
        <Alert variant="light" color="blue" icon={<Icon name="schedule" size={20} />}>
          {t('create.infoBannerMessage')}
        </Alert>
        <DraftAcademyForm
          onSubmit={submit}
          busy={busy}
          submitLabel={t('create.submitButton')}
          secondaryAction={
            <Button variant="default" onClick={close} disabled={busy}>
              {t('common:buttons.cancel')}
            </Button>
          }
        />
      </Stack>
    </ModalFrame>
  );
}

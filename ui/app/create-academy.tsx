import { Button, Stack, Text, Title } from '@mantine/core';
import { createFileRoute, useNavigate } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';
import { DraftAcademyForm } from '@/components/academies/DraftAcademyForm';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { useSubmitDraftAcademy } from '@/hooks/academies/useSubmitDraftAcademy';

export const Route = createFileRoute('/create-academy')({
  component: CreateAcademyScreen,
});

/**
 * A signed-in user files the request for his own academy. Once filed, the home screen shows
 * it waiting for the platform's approval.
 */
function CreateAcademyScreen() {
  const { t } = useTranslation(['academy', 'onboarding', 'common']);
  const close = useCloseModal('/');
  const navigate = useNavigate();
  const { submit, busy, failure } = useSubmitDraftAcademy({
    fallbackFailure: t('create.errors.generic'),
    // The home screen shows the request waiting for the platform's approval.
    onFiled: () => void navigate({ to: '/', replace: true }),
  });

  return (
    <ModalFrame onClose={close} label={t('create.title')}>
      <Stack gap="md" maw={640} mx="auto" py="md" data-testid="create-academy-screen">
        <Title order={2}>{t('create.title')}</Title>
        <Text c="dimmed">{t('onboarding:academy.subtitle')}</Text>
        <DraftAcademyForm
          onSubmit={submit}
          busy={busy}
          failure={failure}
          submitLabel={t('onboarding:academy.submit')}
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

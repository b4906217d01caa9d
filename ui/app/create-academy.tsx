import { Button, Stack, Text, Title } from '@mantine/core';
import { createFileRoute, useNavigate } from '@tanstack/react-router';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { DraftAcademyForm } from '@/components/academies/DraftAcademyForm';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { useCreateDraftAcademy } from '@/hooks/academies/useCreateDraftAcademy';
import { useAuth } from '@/hooks/auth/useAuth';
import { analytics } from '@/lib/analytics';
import type { DraftAcademyData } from '@/services/academiesApi';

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
  const { refreshUserProfile } = useAuth();
  const create = useCreateDraftAcademy();
  const [failure, setFailure] = useState<string | null>(null);

  const submit = async (body: DraftAcademyData) => {
    setFailure(null);
    try {
      const academy = await create.mutateAsync(body);
      analytics.track('academy_created', {
        academy_id: academy.id,
        academy_name: body.name,
        size: body.size,
      });
    } catch (error) {
      setFailure((error instanceof Error && error.message) || t('create.errors.generic'));
      return;
    }
    // The request is filed: a failed refresh only delays the pending view until the next start.
    await refreshUserProfile().catch((error: unknown) =>
      console.warn('[Academy] Profile refresh after the creation request failed', error),
    );
    void navigate({ to: '/', replace: true });
  };

  return (
    <ModalFrame onClose={close} label={t('create.title')}>
      <Stack gap="md" maw={640} mx="auto" py="md" data-testid="create-academy-screen">
        <Title order={2}>{t('create.title')}</Title>
        <Text c="dimmed">{t('onboarding:academy.subtitle')}</Text>
        <DraftAcademyForm
          onSubmit={(body) => void submit(body)}
          busy={create.isPending}
          failure={failure}
          submitLabel={t('onboarding:academy.submit')}
          secondaryAction={
            <Button variant="default" onClick={close} disabled={create.isPending}>
              {t('common:buttons.cancel')}
            </Button>
          }
        />
      </Stack>
    </ModalFrame>
  );
}

import { Button, Stack } from '@mantine/core';
import { useRouter } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';
import { GatingFrame, GatingText } from '@/components/gating/GatingFrame';
import { Icon } from '@/components/Icon';

/** A user without any academy: join one with a code, or ask to create one. */
export function NoAcademyView({ title, description }: { title?: string; description?: string }) {
  const { t } = useTranslation('common');
  const router = useRouter();
  return (
    <GatingFrame icon="school" color="brand" title={title ?? t('noAcademy.title')} testId="no-academy-view">
      <GatingText>{description ?? t('noAcademy.description')}</GatingText>
      <Stack gap="sm" w="100%" maw={320}>
        <Button
          leftSection={<Icon name="group_add" size={20} />}
          onClick={() => void router.navigate({ to: '/join-academy' })}
        >
          {t('noAcademy.joinButton')}
        </Button>
        <Button
          variant="default"
          leftSection={<Icon name="add_business" size={20} />}
          onClick={() => void router.navigate({ to: '/create-academy' })}
        >
          {t('noAcademy.createButton')}
        </Button>
      </Stack>
    </GatingFrame>
  );
}

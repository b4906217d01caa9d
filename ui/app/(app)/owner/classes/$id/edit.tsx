import { Stack, Title } from '@mantine/core';
import { createFileRoute, useRouter } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';
import { ClassEdit } from '@/components/classes/ClassEditForm';
import { useResponsiveLayout } from '@/hooks/navigation/useResponsiveLayout';

export const Route = createFileRoute('/(app)/owner/classes/$id/edit')({
  staticData: { title: 'ownerClasses' },
  component: ClassEditScreen,
});

function ClassEditScreen() {
  const { t } = useTranslation('classes');
  const { id } = Route.useParams();
  const router = useRouter();
  const { isMobile } = useResponsiveLayout();
  return (
    <Stack gap="md" p={isMobile ? 'sm' : 'lg'} maw={760} mx="auto" w="100%">
      <Title order={2}>{t('editClass.title')}</Title>
      <ClassEdit classId={Number(id)} onDone={() => router.history.back()} />
    </Stack>
  );
}

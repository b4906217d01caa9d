import { Stack, Text, Title } from '@mantine/core';
import { createFileRoute } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { useModalSearch } from '@/components/classes/useModalSearch';
import { ClassEdit } from '@/components/classes/ClassEditForm';

const readEditClassSearch = (search: Record<string, unknown>): { id?: number } => {
  const id = Number(search.id);
  return search.id != null && Number.isInteger(id) && id > 0 ? { id } : {};
};

export const Route = createFileRoute('/edit-class')({
  staticData: { modal: true },
  validateSearch: readEditClassSearch,
  component: EditClassScreen,
});

/** The class edit form over the screen that opened it. */
function EditClassScreen() {
  const { t } = useTranslation('classes');
  const { id } = useModalSearch(readEditClassSearch);
  const close = useCloseModal('/');
  return (
    <ModalFrame onClose={close} label={t('editClass.title')}>
      <Stack gap="md">
        <Title order={3}>{t('editClass.title')}</Title>
        {id === undefined ? (
          <Text c="red">{t('editClass.notFound')}</Text>
        ) : (
          <ClassEdit classId={id} onDone={close} />
        )}
      </Stack>
    </ModalFrame>
  );
}

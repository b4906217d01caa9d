import { ActionIcon } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import { Icon } from '@/components/Icon';

/** The edit and delete buttons of one place, the same in the cards, the table and the picker. */
export function AddressActions({
  onEdit,
  onDelete,
  iconSize = 20,
}: {
  onEdit(): void;
  onDelete(): void;
  iconSize?: number;
}) {
  const { t } = useTranslation('owner');
  return (
    <>
      <ActionIcon variant="subtle" aria-label={t('addresses.detail.edit')} onClick={onEdit}>
        <Icon name="edit" size={iconSize} />
      </ActionIcon>
      <ActionIcon variant="subtle" color="red" aria-label={t('addresses.detail.delete')} onClick={onDelete}>
        <Icon name="delete" size={iconSize} />
      </ActionIcon>
    </>
  );
}

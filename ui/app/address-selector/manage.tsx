import { AddressActions } from '@/components/addresses/AddressActions';
import { Button, Center, Loader, Stack, Text, Title } from '@mantine/core';
import { createFileRoute, useNavigate } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';
import { AddressCard } from '@/components/addresses/AddressCard';
import { useConfirmAddressDeletion } from '@/components/addresses/useConfirmAddressDeletion';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { Icon } from '@/components/Icon';
import { useAcademyAddresses } from '@/hooks/addresses/useAcademyAddresses';
import { useActiveAcademyId } from '@/stores/profileStore';

export const Route = createFileRoute('/address-selector/manage')({
  staticData: { modal: true },
  component: ManageAddressesScreen,
});

/** The current academy's places, to edit, delete or add to, from the address picker. */
function ManageAddressesScreen() {
  const { t } = useTranslation(['common', 'owner']);
  const close = useCloseModal('/address-selector');
  const navigate = useNavigate();
  const academyId = useActiveAcademyId();
  const addresses = useAcademyAddresses(academyId);
  const confirmDelete = useConfirmAddressDeletion(academyId, addresses.data);

  let list;
  if (addresses.isPending && academyId !== null)
    list = (
      <Center py="lg">
        <Loader size="sm" />
      </Center>
    );
  else if (addresses.isError) list = <Text c="red">{t('owner:addresses.list.error')}</Text>;
  else if (!addresses.data?.length) list = <Text c="dimmed">{t('owner:addresses.list.empty')}</Text>;
  else
    list = (
      <Stack gap="xs">
        {addresses.data.map((address) => (
          <AddressCard
            key={address.id}
            address={address}
            actions={
              <AddressActions
                onEdit={() => void navigate({ to: '/address-form', search: { id: address.id } })}
                onDelete={() => confirmDelete(address)}
              />
            }
          />
        ))}
      </Stack>
    );

  return (
    <ModalFrame onClose={close} label={t('addressSelector.manageTitle')}>
      <Stack gap="md">
        <Title order={3}>{t('addressSelector.manageTitle')}</Title>
        {list}
        <Button
          leftSection={<Icon name="add_location_alt" size={18} />}
          onClick={() => void navigate({ to: '/address-form' })}
        >
          {t('addressSelector.actions.add')}
        </Button>
      </Stack>
    </ModalFrame>
  );
}

import { Button, Center, Group, Loader, Stack, Text, TextInput, Title, UnstyledButton } from '@mantine/core';
import { createFileRoute, useNavigate } from '@tanstack/react-router';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { AddressCard } from '@/components/addresses/AddressCard';
import { addressMatches } from '@/components/addresses/addressForm';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { useModalSearch } from '@/components/classes/useModalSearch';
import { Icon } from '@/components/Icon';
import { useAcademyAddresses } from '@/hooks/addresses/useAcademyAddresses';
import { useAddressPickerStore } from '@/stores/pickerStores';
import { useActiveAcademyId } from '@/stores/profileStore';

const readAddressSelectorSearch = (search: Record<string, unknown>): { currentAddressId?: number } => {
  const id = Number(search.currentAddressId);
  return search.currentAddressId != null && Number.isInteger(id) ? { currentAddressId: id } : {};
};

export const Route = createFileRoute('/address-selector/')({
  staticData: { modal: true },
  validateSearch: readAddressSelectorSearch,
  component: AddressSelectorScreen,
});

/** Picks one of the current academy's places for the form that registered the address picker. */
function AddressSelectorScreen() {
  const { t } = useTranslation('common');
  const { currentAddressId } = useModalSearch(readAddressSelectorSearch);
  const close = useCloseModal('/');
  const navigate = useNavigate();
  const academyId = useActiveAcademyId();
  const addresses = useAcademyAddresses(academyId);
  const [search, setSearch] = useState('');
  const shown = (addresses.data ?? []).filter((address) => addressMatches(address, search));

  const pick = (id: number | null) => {
    useAddressPickerStore.getState().deliver(id);
    close();
  };

  let list;
  if (addresses.isPending && academyId !== null)
    list = (
      <Center py="lg">
        <Stack align="center" gap="xs">
          <Loader size="sm" />
          <Text c="dimmed">{t('addressSelector.loading')}</Text>
        </Stack>
      </Center>
    );
  else if (addresses.isError) list = <Text c="red">{t('addressSelector.loadError')}</Text>;
  else if (!addresses.data?.length)
    list = (
      <Stack gap={4} align="center" py="lg">
        <Text fw={500}>{t('addressSelector.empty')}</Text>
        <Text c="dimmed" size="sm">
          {t('addressSelector.emptyHint')}
        </Text>
      </Stack>
    );
  else if (!shown.length) list = <Text c="dimmed">{t('addressSelector.emptySearch')}</Text>;
  else
    list = (
      <Stack gap="xs">
        {shown.map((address) => (
          <UnstyledButton key={address.id} onClick={() => pick(address.id)}>
            <AddressCard address={address} selected={address.id === currentAddressId} />
          </UnstyledButton>
        ))}
      </Stack>
    );

  return (
    <ModalFrame onClose={close} label={t('addressSelector.title')}>
      <Stack gap="md">
        <Title order={3}>{t('addressSelector.title')}</Title>
        <TextInput
          value={search}
          onChange={(event) => setSearch(event.currentTarget.value)}
          placeholder={t('addressSelector.searchPlaceholder')}
          aria-label={t('addressSelector.searchPlaceholder')}
          leftSection={<Icon name="search" size={20} />}
        />
        {list}
        <Group justify="space-between">
          <Button variant="subtle" onClick={() => void navigate({ to: '/address-selector/manage' })}>
            {t('addressSelector.actions.manage')}
          </Button>
          <Group gap="xs">
            <Button variant="default" onClick={close}>
              {t('buttons.cancel')}
            </Button>
            <Button variant="light" onClick={() => pick(null)}>
              {t('addressSelector.actions.none')}
            </Button>
          </Group>
        </Group>
      </Stack>
    </ModalFrame>
  );
}

import { AddressActions } from '@/components/addresses/AddressActions';
import { Box, Button, Center, Group, Loader, SimpleGrid, Stack, Text, Title } from '@mantine/core';
import { createFileRoute, Navigate, useNavigate } from '@tanstack/react-router';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { AddressCard } from '@/components/addresses/AddressCard';
import { AddressesTable } from '@/components/addresses/AddressesTable';
import { DEFAULT_ADDRESS_SORT, sortAddresses } from '@/components/addresses/addressSort';
import { useConfirmAddressDeletion } from '@/components/addresses/useConfirmAddressDeletion';
import { Icon } from '@/components/Icon';
import { useAcademyAddresses } from '@/hooks/addresses/useAcademyAddresses';
import { useResponsiveLayout } from '@/hooks/navigation/useResponsiveLayout';
import type { AcademyAddress } from '@/services/academiesApi';
import { useNavigationStore } from '@/stores/navigationStore';
import { useIsAcademyOwner } from '@/stores/profileRoles';
import { useActiveAcademyId } from '@/stores/profileStore';

// Below this window width the table only fits beside a collapsed side bar.
const COLLAPSE_SIDEBAR_BELOW = 1535;

export const Route = createFileRoute('/(app)/owner/addresses/')({
  staticData: {
    title: 'ownerAddresses',
    ownerMenu: {
      section: 'management',
      key: 'addresses',
      icon: 'location_on',
      order: 40,
      audience: 'academyOwners',
    },
  },
  component: AddressesScreen,
});

function AddressesScreen() {
  const isOwner = useIsAcademyOwner();
  if (!isOwner) return <Navigate to="/" replace />;
  return <AddressesList />;
}

/** The academy's places: a sortable table on the desktop layout, cards elsewhere; a place opens its detail. */
function AddressesList() {
  const { t } = useTranslation(['owner', 'common']);
  const navigate = useNavigate();
  const { contentMaxWidth, isTablet, isDesktop } = useResponsiveLayout();
  const academyId = useActiveAcademyId();
  const addresses = useAcademyAddresses(academyId);
  const list = addresses.data ?? [];
  const [sort, setSort] = useState(DEFAULT_ADDRESS_SORT);
  const confirmDelete = useConfirmAddressDeletion(academyId, addresses.data);
  const setSidebarCollapsed = useNavigationStore((state) => state.setSidebarCollapsed);
  useEffect(() => {
    if (isDesktop && window.innerWidth < COLLAPSE_SIDEBAR_BELOW) setSidebarCollapsed(true);
    // Once on opening: the user may widen the side bar again afterwards.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  const open = (address: AcademyAddress) =>
    void navigate({ to: '/owner/addresses/$id', params: { id: String(address.id) } });

  let body;
  if (addresses.isPending && academyId !== null)
    body = (
      <Center py="xl">
        <Loader />
      </Center>
    );
  else if (addresses.isError) body = <Text c="red">{t('addresses.list.error')}</Text>;
  else if (!list.length) body = <Text c="dimmed">{t('addresses.list.empty')}</Text>;
  else if (isDesktop)
    body = (
      <AddressesTable
        addresses={sortAddresses(list, sort)}
        sort={sort}
        onSort={setSort}
        onOpen={open}
        onEdit={(address) => void navigate({ to: '/address-form', search: { id: address.id } })}
        onDelete={(address) => confirmDelete(address)}
      />
    );
  else
    body = (
      <SimpleGrid cols={isTablet ? 2 : 1} spacing="sm">
        {list.map((address) => (
          <AddressCard
            key={address.id}
            address={address}
            withDescription
            onOpen={() => open(address)}
            actions={
              <AddressActions
                onEdit={() => void navigate({ to: '/address-form', search: { id: address.id } })}
                onDelete={() => confirmDelete(address)}
              />
            }
          />
        ))}
      </SimpleGrid>
    );

  return (
    <Box
      mx="auto"
      w="100%"
      maw={isDesktop ? undefined : contentMaxWidth}
      p="md"
      data-testid="owner-addresses-screen"
    >
      <Stack gap="md">
        <Group justify="space-between" align="flex-end">
          <Stack gap={0}>
            <Title order={1}>{t('addresses.list.title')}</Title>
            {list.length > 0 && (
              <Text size="sm" c="dimmed">
                {t('addresses.list.count', { count: list.length })}
              </Text>
            )}
          </Stack>
          <Button
            leftSection={<Icon name="add_location_alt" size={18} />}
            onClick={() => void navigate({ to: '/address-form' })}
          >
            {t('addresses.list.addButton')}
          </Button>
        </Group>
        {body}
      </Stack>
    </Box>
  );
}

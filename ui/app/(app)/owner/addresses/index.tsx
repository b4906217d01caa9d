import {
  Box,
  Button,
  Center,
  Group,
  Loader,
  SimpleGrid,
  Stack,
  Text,
  Title,
  UnstyledButton,
} from '@mantine/core';
import { createFileRoute, Navigate, useNavigate } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';
import { AddressCard } from '@/components/addresses/AddressCard';
import { Icon } from '@/components/Icon';
import { useAcademyAddresses } from '@/hooks/addresses/useAcademyAddresses';
import { useResponsiveLayout } from '@/hooks/navigation/useResponsiveLayout';
import { useIsAcademyOwner } from '@/stores/profileRoles';
import { useActiveAcademyId } from '@/stores/profileStore';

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

/** The academy's places as cards (two columns when wide); a card opens the place. */
function AddressesList() {
  const { t } = useTranslation(['owner', 'common']);
  const navigate = useNavigate();
  const { contentMaxWidth, isDesktop } = useResponsiveLayout();
  const academyId = useActiveAcademyId();
  const addresses = useAcademyAddresses(academyId);
  const list = addresses.data ?? [];

  let body;
  if (addresses.isPending && academyId !== null)
    body = (
      <Center py="xl">
        <Loader />
      </Center>
    );
  else if (addresses.isError) body = <Text c="red">{t('addresses.list.error')}</Text>;
  else if (!list.length) body = <Text c="dimmed">{t('addresses.list.empty')}</Text>;
  else
    body = (
      <SimpleGrid cols={isDesktop ? 2 : 1} spacing="sm">
        {list.map((address) => (
          <UnstyledButton
            key={address.id}
            onClick={() => void navigate({ to: '/owner/addresses/$id', params: { id: String(address.id) } })}
          >
            <AddressCard address={address} />
          </UnstyledButton>
        ))}
      </SimpleGrid>
    );

  return (
    <Box mx="auto" w="100%" maw={contentMaxWidth} p="md" data-testid="owner-addresses-screen">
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

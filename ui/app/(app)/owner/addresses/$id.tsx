import { Badge, Box, Button, Card, Center, Group, Loader, Stack, Text, Title } from '@mantine/core';
import { createFileRoute, Navigate, useNavigate, useRouter } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';
import { useConfirmAddressDeletion } from '@/components/addresses/useConfirmAddressDeletion';
import { Icon } from '@/components/Icon';
import { useAcademyAddresses } from '@/hooks/addresses/useAcademyAddresses';
import { useUpdateAddress } from '@/hooks/addresses/useAddressMutations';
import { useResponsiveLayout } from '@/hooks/navigation/useResponsiveLayout';
import { showAlert } from '@/lib/alerts';
import type { AcademyAddress } from '@/services/academiesApi';
import { useIsAcademyOwner } from '@/stores/profileRoles';
import { useActiveAcademyId } from '@/stores/profileStore';

export const Route = createFileRoute('/(app)/owner/addresses/$id')({
  staticData: { title: 'ownerAddresses' },
  component: AddressDetailScreen,
});

/**
 * Coordinates worth showing: both known. A place typed by hand has none (null); 0,0 from older
 * records means the same and is never shown as a position.
 */
export function knownCoordinates(
  address: Pick<AcademyAddress, 'latitude' | 'longitude'>,
): [number, number] | null {
  const { latitude, longitude } = address;
  if (typeof latitude !== 'number' || typeof longitude !== 'number') return null;
  if (latitude === 0 && longitude === 0) return null;
  return [latitude, longitude];
}

function AddressDetailScreen() {
  const isOwner = useIsAcademyOwner();
  if (!isOwner) return <Navigate to="/" replace />;
  return <AddressDetail />;
}

function AddressDetail() {
  const { t } = useTranslation(['owner', 'common']);
  const { id } = Route.useParams();
  const router = useRouter();
  const navigate = useNavigate();
  const { contentMaxWidth } = useResponsiveLayout();
  const academyId = useActiveAcademyId();
  const addresses = useAcademyAddresses(academyId);
  const update = useUpdateAddress();
  const confirmDelete = useConfirmAddressDeletion(academyId, addresses.data);
  const address = addresses.data?.find((candidate) => String(candidate.id) === id);

  if (addresses.isPending && academyId !== null)
    return (
      <Center py="xl">
        <Loader />
      </Center>
    );
  if (!address || academyId === null)
    return (
      <Box p="md">
        <Text>{t('addresses.detail.notFound')}</Text>
      </Box>
    );

  const coordinates = knownCoordinates(address);
  const lines = [
    [address.street_number, address.street_name].filter(Boolean).join(' '),
    [address.postal_code, address.city].filter(Boolean).join(' '),
    address.country ?? '',
  ].filter(Boolean);

  const setPrimary = () =>
    update.mutate(
      { academyId, addressId: address.id, data: { is_primary: true } },
      {
        onSuccess: () =>
          showAlert({ title: t('common:success.title'), message: t('addresses.detail.primaryUpdated') }),
        onError: (error) =>
          showAlert({
            title: t('common:errors.title'),
            message: error.message || t('addresses.detail.updateFailed'),
          }),
      },
    );

  return (
    <Box mx="auto" w="100%" maw={contentMaxWidth} p="md" data-testid="owner-address-detail">
      <Stack gap="md">
        <Group gap="sm">
          <Title order={1}>{address.name}</Title>
          {address.is_primary && <Badge variant="light">{t('addresses.detail.primaryBadge')}</Badge>}
        </Group>
        {address.formatted_address && (
          <Card withBorder>
            <Text>{address.formatted_address}</Text>
          </Card>
        )}
        {address.description && (
          <Card withBorder>
            <Text style={{ whiteSpace: 'pre-line' }}>{address.description}</Text>
          </Card>
        )}
        {coordinates && (
          <Card withBorder data-testid="address-coordinates">
            <Text size="sm">{t('addresses.detail.latitude', { value: coordinates[0].toFixed(6) })}</Text>
            <Text size="sm">{t('addresses.detail.longitude', { value: coordinates[1].toFixed(6) })}</Text>
          </Card>
        )}
        {lines.length > 0 && (
          <Card withBorder>
            {lines.map((line) => (
              <Text key={line} size="sm">
                {line}
              </Text>
            ))}
          </Card>
        )}
        <Group>
          {!address.is_primary && (
            <Button
              leftSection={<Icon name="star" size={18} />}
              onClick={setPrimary}
              loading={update.isPending}
            >
              {t('addresses.detail.setPrimary')}
            </Button>
          )}
          <Button
            variant="light"
            leftSection={<Icon name="edit" size={18} />}
            onClick={() => void navigate({ to: '/address-form', search: { id: address.id } })}
          >
            {t('addresses.detail.edit')}
          </Button>
          <Button
            variant="light"
            color="red"
            leftSection={<Icon name="delete" size={18} />}
            onClick={() => confirmDelete(address, () => router.history.back())}
          >
            {t('addresses.detail.delete')}
          </Button>
        </Group>
      </Stack>
    </Box>
  );
}

import { ActionIcon, Badge, Card, Group, Stack, Text } from '@mantine/core';
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import type { AcademyAddress } from '@/services/academiesApi';

/** One place of the academy: name, primary badge, city and address; `actions` on the right. */
export function AddressCard({
  address,
  actions,
  selected,
}: {
  address: AcademyAddress;
  actions?: ReactNode;
  selected?: boolean;
}) {
  const { t } = useTranslation('common');
  return (
    <Card withBorder padding="sm" data-testid="address-card">
      <Group justify="space-between" wrap="nowrap" align="flex-start">
        <Stack gap={2} style={{ minWidth: 0 }}>
          <Group gap="xs">
            <Text fw={600}>{address.name}</Text>
            {address.is_primary && (
              <Badge size="sm" variant="light">
                {t('labels.primary')}
              </Badge>
            )}
          </Group>
          {address.city && (
            <Text size="sm" c="dimmed">
              {address.city}
            </Text>
          )}
          {address.formatted_address && (
            <Text size="sm" lineClamp={2}>
              {address.formatted_address}
            </Text>
          )}
        </Stack>
        {(actions || selected) && (
          <Group gap={4} wrap="nowrap">
            {selected && (
              <ActionIcon component="span" variant="transparent" color="green" aria-label="✓">
                ✓
              </ActionIcon>
            )}
            {actions}
          </Group>
        )}
      </Group>
    </Card>
  );
}

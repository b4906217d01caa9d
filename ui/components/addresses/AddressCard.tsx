import { ActionIcon, Badge, Card, Group, Stack, Text, UnstyledButton } from '@mantine/core';
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import type { AcademyAddress } from '@/services/academiesApi';

/**
 * One place of the academy: name, primary badge, city, address and, when asked, the access notes;
 * `actions` on the right. With `onOpen` the text part is a button of its own, beside the actions.
 */
export function AddressCard({
  address,
  actions,
  selected,
  withDescription,
  onOpen,
}: {
  address: AcademyAddress;
  actions?: ReactNode;
  selected?: boolean;
  withDescription?: boolean;
  onOpen?: () => void;
}) {
  const { t } = useTranslation('common');
  const details = (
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
      {withDescription && address.description && (
        <Text size="sm" c="dimmed" lineClamp={2}>
          {address.description}
        </Text>
      )}
    </Stack>
  );
  return (
    <Card withBorder padding="sm" data-testid="address-card">
      <Group justify="space-between" wrap="nowrap" align="flex-start">
        {onOpen ? (
          <UnstyledButton onClick={onOpen} style={{ flex: 1, minWidth: 0 }}>
            {details}
          </UnstyledButton>
        ) : (
          details
        )}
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

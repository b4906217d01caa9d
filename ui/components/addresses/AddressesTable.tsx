import { AddressActions } from '@/components/addresses/AddressActions';
import { Badge, Group, Table, Text, UnstyledButton } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import {
  nextAddressSort,
  type AddressSort,
  type AddressSortColumn,
} from '@/components/addresses/addressSort';
import { Icon } from '@/components/Icon';
import type { AcademyAddress } from '@/services/academiesApi';

interface AddressesTableProps {
  addresses: AcademyAddress[];
  sort: AddressSort;
  onSort(sort: AddressSort): void;
  onOpen(address: AcademyAddress): void;
  onEdit(address: AcademyAddress): void;
  onDelete(address: AcademyAddress): void;
}

/** The desktop layout's places: one row each, already sorted by the caller. */
export function AddressesTable({ addresses, sort, onSort, onOpen, onEdit, onDelete }: AddressesTableProps) {
  const { t } = useTranslation(['owner', 'common']);
  const header = (column: AddressSortColumn) => {
    const sorted = sort.column === column;
    return (
      <Table.Th
        key={column}
        aria-sort={sorted ? (sort.direction === 'asc' ? 'ascending' : 'descending') : 'none'}
      >
        <UnstyledButton onClick={() => onSort(nextAddressSort(sort, column))} data-testid={`sort-${column}`}>
          <Group gap={4} wrap="nowrap">
            <Text size="sm" fw={700}>
              {t(`addresses.table.columns.${column}`)}
            </Text>
            <Icon
              name={sorted ? (sort.direction === 'asc' ? 'arrow_upward' : 'arrow_downward') : 'unfold_more'}
              size={14}
            />
          </Group>
        </UnstyledButton>
      </Table.Th>
    );
  };

  return (
    <Table.ScrollContainer minWidth={800}>
      <Table highlightOnHover verticalSpacing="sm" data-testid="addresses-table">
        <Table.Thead>
          <Table.Tr>
            {header('name')}
            {header('address')}
            {header('city')}
            {header('postalCode')}
            {header('country')}
            <Table.Th />
          </Table.Tr>
        </Table.Thead>
        <Table.Tbody>
          {addresses.map((address) => (
            <Table.Tr key={address.id} data-testid="address-row">
              <Table.Td>
                <UnstyledButton onClick={() => onOpen(address)}>
                  <Group gap="xs" wrap="nowrap">
                    <Text size="sm" fw={600}>
                      {address.name}
                    </Text>
                    {address.is_primary && (
                      <Badge size="sm" variant="light">
                        {t('common:labels.primary')}
                      </Badge>
                    )}
                  </Group>
                </UnstyledButton>
              </Table.Td>
              <Table.Td>
                <Text size="sm" lineClamp={2}>
                  {address.formatted_address ?? ''}
                </Text>
              </Table.Td>
              <Table.Td>{address.city ?? ''}</Table.Td>
              <Table.Td>{address.postal_code ?? ''}</Table.Td>
              <Table.Td>{address.country ?? ''}</Table.Td>
              <Table.Td>
                <Group gap={4} wrap="nowrap" justify="flex-end">
                  <AddressActions
                    iconSize={18}
                    onEdit={() => onEdit(address)}
                    onDelete={() => onDelete(address)}
                  />
                </Group>
              </Table.Td>
            </Table.Tr>
          ))}
        </Table.Tbody>
      </Table>
    </Table.ScrollContainer>
  );
}

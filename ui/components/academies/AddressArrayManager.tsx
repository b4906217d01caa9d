import { ActionIcon, Button, Card, Group, Stack, Switch, Text, Textarea, TextInput } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import { Icon } from '@/components/Icon';
import { GooglePlacesAutocomplete } from '@/components/places/GooglePlacesAutocomplete';
import {
  addAddressEntry,
  choosePlace,
  MAX_ADDRESSES,
  MIN_ADDRESSES,
  removeAddressEntry,
  setPrimaryEntry,
  type AddressEntry,
} from './draftAcademy';

export interface AddressEntryErrors {
  name?: string;
  place_id?: string;
}

/** One address of the list: its place, name, access notes and whether it is the primary one. */
export function AddressFormFields({
  index,
  value,
  onChange,
  onRemove,
  canRemove,
  errors,
  disabled,
}: {
  index: number;
  value: AddressEntry;
  onChange(entry: AddressEntry): void;
  onRemove(): void;
  canRemove: boolean;
  errors?: AddressEntryErrors;
  disabled?: boolean;
}) {
  const { t } = useTranslation('common');
  return (
    <Card withBorder padding="md" data-testid="address-entry">
      <Stack gap="sm">
        <Group justify="space-between" wrap="nowrap">
          <Text fw={600}>{t('addressForm.addressIndex', { index: index + 1 })}</Text>
          {canRemove && (
            <ActionIcon
              variant="subtle"
              color="red"
              onClick={onRemove}
              aria-label={t('addressForm.removeAddress')}
              disabled={disabled}
            >
              <Icon name="delete" size={20} />
            </ActionIcon>
          )}
        </Group>
        <GooglePlacesAutocomplete
          label={t('addressForm.labels.address')}
          placeholder={t('addressForm.placeholders.searchAddress')}
          value={value.place}
          onChange={(place) => onChange(choosePlace(value, place))}
          error={errors?.place_id}
          disabled={disabled}
        />
        <TextInput
          label={t('addressForm.labels.addressName')}
          placeholder={t('addressForm.placeholders.addressName')}
          value={value.name}
          maxLength={100}
          onChange={(event) => onChange({ ...value, name: event.currentTarget.value })}
          error={errors?.name}
          disabled={disabled}
        />
        <Textarea
          label={t('addressForm.labels.description')}
          placeholder={t('addressForm.placeholders.description')}
          value={value.description}
          maxLength={500}
          autosize
          minRows={1}
          onChange={(event) => onChange({ ...value, description: event.currentTarget.value })}
          disabled={disabled}
        />
        <Switch
          label={t('addressForm.labels.isPrimary')}
          checked={value.is_primary}
          onChange={(event) => onChange({ ...value, is_primary: event.currentTarget.checked })}
          disabled={disabled}
        />
      </Stack>
    </Card>
  );
}

/** The editable list of an academy's places, between `minAddresses` and `maxAddresses` long. */
export function AddressArrayManager({
  value,
  onChange,
  errors,
  minAddresses = MIN_ADDRESSES,
  maxAddresses = 10,
  disabled,
}: {
  value: AddressEntry[];
  onChange(list: AddressEntry[]): void;
  errors?: AddressEntryErrors[];
  minAddresses?: number;
  maxAddresses?: number;
  disabled?: boolean;
}) {
  const { t } = useTranslation(['academy', 'common']);
  const update = (index: number, entry: AddressEntry) => {
    const previous = value[index]!;
    const list = value.map((item, at) => (at === index ? entry : item));
    onChange(
      entry.is_primary !== previous.is_primary ? setPrimaryEntry(list, index, entry.is_primary) : list,
    );
  };
  return (
    <Stack gap="sm">
      {value.map((entry, index) => (
        <AddressFormFields
          key={entry.key}
          index={index}
          value={entry}
          onChange={(next) => update(index, next)}
          onRemove={() => onChange(removeAddressEntry(value, index, minAddresses))}
          canRemove={value.length > minAddresses}
          errors={errors?.[index]}
          disabled={disabled}
        />
      ))}
      {value.length > 0 && !value.some((entry) => entry.is_primary) && (
        <Text c="red" size="sm" role="alert">
          {t('addresses.primaryRequired')}
        </Text>
      )}
      {value.length < maxAddresses ? (
        <Button
          variant="light"
          leftSection={<Icon name="add_location_alt" size={18} />}
          onClick={() => onChange(addAddressEntry(value, maxAddresses))}
          disabled={disabled}
        >
          {t('addresses.addButton')}
        </Button>
      ) : (
        <Text c="dimmed" size="sm">
          {t('addresses.limitReached', { count: maxAddresses })}
        </Text>
      )}
    </Stack>
  );
}

export { MAX_ADDRESSES };

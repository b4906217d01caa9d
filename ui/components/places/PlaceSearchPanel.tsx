import {
  Anchor,
  Button,
  Center,
  Group,
  Loader,
  Stack,
  Text,
  TextInput,
  Title,
  UnstyledButton,
} from '@mantine/core';
import { useDebouncedValue } from '@mantine/hooks';
import { useEffect, useRef, useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { Icon } from '@/components/Icon';
import { useAutocomplete } from '@/hooks/addresses/useAutocomplete';
import { addressesApi } from '@/services/addressesApi';
import type { PlacePrediction } from '@/services/places/types';
import { canConfirmManualAddress, manualPlace, type ManualAddress } from './manualPlace';

export const SEARCH_FOCUS_DELAY_MS = 100;
export const SEARCH_DEBOUNCE_MS = 1000;

/**
 * The place search: suggestions for the typed address, or the address typed by hand. The
 * chosen place (with its details when they can be had) goes to `onChoose`; `onBusyChange`
 * tells the frame not to close while the details are fetched.
 */
export function PlaceSearchPanel({
  onChoose,
  onBusyChange,
}: {
  onChoose(place: PlacePrediction): void;
  onBusyChange?(busy: boolean): void;
}) {
  const { t } = useTranslation('common');
  const [text, setText] = useState('');
  const [debounced] = useDebouncedValue(text.trim(), SEARCH_DEBOUNCE_MS);
  // One session from the first keystroke to the chosen suggestion's details.
  const [token] = useState(() => addressesApi.generateSessionToken());
  const search = useAutocomplete(debounced, token);
  const [fetchingDetails, setFetchingDetails] = useState(false);
  const [manual, setManual] = useState<ManualAddress | null>(null);
  const input = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (manual) return;
    const timer = setTimeout(() => input.current?.focus(), SEARCH_FOCUS_DELAY_MS);
    return () => clearTimeout(timer);
  }, [manual]);

  const choose = async (prediction: PlacePrediction) => {
    setFetchingDetails(true);
    onBusyChange?.(true);
    let details = null;
    try {
      details = await addressesApi.getPlaceDetails(prediction.place_id, token);
    } catch (error) {
      console.warn('[Places] Details failed, keeping the bare suggestion', error);
    }
    onBusyChange?.(false);
    setFetchingDetails(false);
    onChoose(details ? { ...prediction, details } : prediction);
  };

  const openManual = () => setManual({ street: text.trim(), city: '', postalCode: '', country: '' });

  if (manual) {
    return (
      <ManualEntry
        address={manual}
        onChange={setManual}
        onBack={() => setManual(null)}
        onConfirm={() => onChoose(manualPlace(manual))}
      />
    );
  }

  if (fetchingDetails) {
    return (
      <Center py="xl">
        <Stack align="center" gap="sm">
          <Loader />
          <Text c="dimmed">{t('addressSearch.loadingDetails')}</Text>
        </Stack>
      </Center>
    );
  }

  const manualButton = (
    <Button variant="light" onClick={openManual} leftSection={<Icon name="edit_location_alt" size={18} />}>
      {t('googlePlaces.manualEntry.trigger')}
    </Button>
  );

  let body;
  if (!text.trim()) {
    body = <Text c="dimmed">{t('googlePlaces.modal.hint')}</Text>;
  } else if (search.isFetching) {
    body = (
      <Center py="lg">
        <Loader size="sm" aria-label={t('googlePlaces.modal.searching')} />
      </Center>
    );
  } else if (search.isError) {
    body = (
      <Stack gap="xs" align="flex-start" role="alert">
        <Text c="red">{t('googlePlaces.manualEntry.apiError')}</Text>
        <Text c="dimmed">{t('googlePlaces.modal.noResults')}</Text>
        {manualButton}
      </Stack>
    );
  } else if (search.isZeroResults) {
    body = (
      <Stack gap="xs" align="flex-start">
        <Text c="dimmed">{t('googlePlaces.modal.noResults')}</Text>
        {manualButton}
      </Stack>
    );
  } else if (search.data?.length && debounced) {
    body = (
      <Stack gap={0}>
        <ul
          role="listbox"
          aria-label={t('googlePlaces.modal.results')}
          style={{ listStyle: 'none', margin: 0, padding: 0 }}
        >
          {search.data.map((prediction) => (
            <li key={prediction.place_id} role="option" aria-selected={false}>
              <UnstyledButton
                onClick={() => void choose(prediction)}
                w="100%"
                py="sm"
                px="xs"
                style={{ borderBottom: '1px solid var(--mantine-color-default-border)' }}
                data-testid="place-suggestion"
              >
                <Group gap="sm" wrap="nowrap">
                  <Icon name="place" size={20} color="var(--mantine-color-dimmed)" />
                  <div style={{ minWidth: 0 }}>
                    <Text fw={500} truncate>
                      {prediction.main_text || prediction.description}
                    </Text>
                    <Text size="sm" c="dimmed" truncate>
                      {prediction.secondary_text}
                    </Text>
                  </div>
                </Group>
              </UnstyledButton>
            </li>
          ))}
        </ul>
        <Anchor component="button" type="button" size="sm" mt="sm" onClick={openManual}>
          {t('googlePlaces.manualEntry.triggerLink')}
        </Anchor>
      </Stack>
    );
  } else {
    // Typed, but too short or still waiting for the pause that starts the search.
    body = <Text c="dimmed">{t('googlePlaces.modal.hint')}</Text>;
  }

  return (
    <Stack gap="md">
      <Title order={3}>{t('googlePlaces.modal.title')}</Title>
      <TextInput
        ref={input}
        value={text}
        onChange={(event) => setText(event.currentTarget.value)}
        placeholder={t('googlePlaces.modal.searchPlaceholder')}
        aria-label={t('googlePlaces.modal.searchPlaceholder')}
        leftSection={<Icon name="search" size={20} />}
        maxLength={200}
        autoComplete="off"
        data-testid="place-search-input"
      />
      {body}
    </Stack>
  );
}

function ManualEntry({
  address,
  onChange,
  onBack,
  onConfirm,
}: {
  address: ManualAddress;
  onChange(address: ManualAddress): void;
  onBack(): void;
  onConfirm(): void;
}) {
  const { t } = useTranslation('common');
  const field = (key: keyof ManualAddress) => ({
    value: address[key],
    onChange: (event: { currentTarget: HTMLInputElement }) =>
      onChange({ ...address, [key]: event.currentTarget.value }),
    maxLength: 200,
  });
  const submit = (event: FormEvent) => {
    event.preventDefault();
    // The search may sit (through a portal) inside another form: this submit is not that form's.
    event.stopPropagation();
    if (canConfirmManualAddress(address)) onConfirm();
  };
  return (
    <form onSubmit={submit} noValidate>
      <Stack gap="md">
        <Title order={3}>{t('googlePlaces.manualEntry.title')}</Title>
        <TextInput label={t('googlePlaces.manualEntry.street')} autoFocus {...field('street')} />
        <TextInput label={t('googlePlaces.manualEntry.city')} {...field('city')} />
        <TextInput label={t('googlePlaces.manualEntry.postalCode')} {...field('postalCode')} maxLength={20} />
        <TextInput label={t('googlePlaces.manualEntry.country')} {...field('country')} />
        <Group justify="space-between">
          <Anchor component="button" type="button" onClick={onBack}>
            {t('googlePlaces.manualEntry.backToSearch')}
          </Anchor>
          <Button type="submit" disabled={!canConfirmManualAddress(address)}>
            {t('googlePlaces.manualEntry.confirm')}
          </Button>
        </Group>
      </Stack>
    </form>
  );
}

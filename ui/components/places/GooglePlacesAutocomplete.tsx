import { CloseButton, Group, Input, Portal, Text, UnstyledButton } from '@mantine/core';
import { useNavigate } from '@tanstack/react-router';
import { useId, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Icon } from '@/components/Icon';
import type { PlacePrediction } from '@/services/places/types';
import { usePlacePickerStore } from '@/stores/pickerStores';
import { PlaceSearchModal } from './PlaceSearchModal';

export interface GooglePlacesAutocompleteProps {
  value: PlacePrediction | null;
  onChange(place: PlacePrediction | null): void;
  label?: string;
  placeholder?: string;
  error?: string;
  required?: boolean;
  disabled?: boolean;
  /**
   * `place` (default) opens the search over the current screen, which stays mounted with
   * everything typed in it; `route` opens `/google-places-search`, for callers whose state
   * outlives the screen change.
   */
  openIn?: 'place' | 'route';
  'data-testid'?: string;
}

/** A form field holding one place, chosen through the place search. */
export function GooglePlacesAutocomplete({
  value,
  onChange,
  label,
  placeholder,
  error,
  required,
  disabled,
  openIn = 'place',
  'data-testid': testId,
}: GooglePlacesAutocompleteProps) {
  const { t } = useTranslation('common');
  const navigate = useNavigate();
  const register = usePlacePickerStore((state) => state.register);
  const [open, setOpen] = useState(false);
  const id = useId();

  const openSearch = () => {
    if (disabled) return;
    // The search hands its choice to whoever registered last: this field, from now on.
    register((place) => {
      if (place) onChange(place);
    });
    if (openIn === 'route') void navigate({ to: '/google-places-search' });
    else setOpen(true);
  };

  const chosen = (place: PlacePrediction) => {
    setOpen(false);
    usePlacePickerStore.getState().deliver(place);
  };

  return (
    <Input.Wrapper label={label} error={error} required={required} id={id} data-testid={testId}>
      <Group
        gap={4}
        wrap="nowrap"
        style={{
          border: `1px solid ${error ? 'var(--mantine-color-error)' : 'var(--mantine-color-default-border)'}`,
          borderRadius: 'var(--mantine-radius-default)',
          background: disabled ? 'var(--mantine-color-disabled)' : 'var(--mantine-color-body)',
          minHeight: 36,
        }}
      >
        <UnstyledButton
          id={id}
          onClick={openSearch}
          disabled={disabled}
          aria-invalid={Boolean(error)}
          style={{ flex: 1, minWidth: 0, padding: '6px 10px' }}
        >
          <Group gap="xs" wrap="nowrap">
            <Icon name="place" size={18} color="var(--mantine-color-dimmed)" />
            <Text size="sm" c={value ? undefined : 'dimmed'} truncate>
              {value?.description || placeholder || t('googlePlaces.placeholder')}
            </Text>
          </Group>
        </UnstyledButton>
        {value && !disabled && (
          <CloseButton size="sm" mr={6} aria-label={t('googlePlaces.clear')} onClick={() => onChange(null)} />
        )}
      </Group>
      {open && (
        // Outside the form holding the field, so keys typed in the search never submit that form.
        <Portal>
          <PlaceSearchModal onChoose={chosen} onClose={() => setOpen(false)} />
        </Portal>
      )}
    </Input.Wrapper>
  );
}

import { useCallback, useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { ModalFrame } from '@/components/auth/ModalFrame';
import type { PlacePrediction } from '@/services/places/types';
import { PlaceSearchPanel } from './PlaceSearchPanel';

/**
 * The place search in a modal frame. It may open over another modal (the address form): its
 * Escape handler runs first and stops the key there, so only the top frame closes.
 */
export function PlaceSearchModal({
  onChoose,
  onClose,
}: {
  onChoose(place: PlacePrediction): void;
  onClose(): void;
}) {
  const { t } = useTranslation('common');
  const busy = useRef(false);
  const close = useCallback(() => {
    if (!busy.current) onClose();
  }, [onClose]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      event.stopImmediatePropagation();
      close();
    };
    window.addEventListener('keydown', onKey, { capture: true });
    return () => window.removeEventListener('keydown', onKey, { capture: true });
  }, [close]);

  return (
    <ModalFrame onClose={close} label={t('googlePlaces.modal.title')}>
      <PlaceSearchPanel
        onChoose={onChoose}
        onBusyChange={(value) => {
          busy.current = value;
        }}
      />
    </ModalFrame>
  );
}

import { createFileRoute } from '@tanstack/react-router';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { PlaceSearchModal } from '@/components/places/PlaceSearchModal';
import { usePlacePickerStore } from '@/stores/pickerStores';

export const Route = createFileRoute('/google-places-search')({
  component: GooglePlacesSearchScreen,
});

/** The place search as a screen of its own: the choice goes to the field that registered last. */
function GooglePlacesSearchScreen() {
  const close = useCloseModal('/');
  return (
    <PlaceSearchModal
      onClose={close}
      onChoose={(place) => {
        usePlacePickerStore.getState().deliver(place);
        close();
      }}
    />
  );
}

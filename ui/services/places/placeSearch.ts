import { gazetteerProvider } from './gazetteerProvider';
import { createGooglePlacesProvider } from './googleProvider';
import type { PlaceSearchProvider } from './types';

/** The offline gazetteer, unless a Google Maps key was set when the UI was built. */
export function choosePlaceSearchProvider(apiKey: unknown): PlaceSearchProvider {
  return typeof apiKey === 'string' && apiKey.trim()
    ? createGooglePlacesProvider(apiKey.trim())
    : gazetteerProvider;
}

export const placeSearch: PlaceSearchProvider = choosePlaceSearchProvider(
  import.meta.env.VITE_GOOGLE_MAPS_API_KEY,
);

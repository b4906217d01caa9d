import { describe, expect, it } from 'vitest';
import type { Academy } from '@/services/academyTypes';
import { knownCoordinates } from './addresses/$id';
import { publicPageUrl, sectionsDiffer, storedSections } from './public-page';

describe('public page settings', () => {
  it('shows a section the academy never set, and hides one switched off', () => {
    const academy = { id: 1, name: 'Dojo', show_info: false, show_team: true } as Academy;
    expect(storedSections(academy)).toEqual({
      show_description: true,
      show_info: false,
      show_schedule: true,
      show_team: true,
      show_pricing: true,
    });
  });

  it('offers Save only while a switch differs from the stored value', () => {
    const stored = storedSections({ id: 1, name: 'Dojo' } as Academy);
    expect(sectionsDiffer(stored, { ...stored })).toBe(false);
    expect(sectionsDiffer(stored, { ...stored, show_team: false })).toBe(true);
  });

  it.each([
    ['dojo-lumiere', 'https://dojova.app/academies/dojo-lumiere'],
    [null, 'https://dojova.app/academies/votre-academie'],
    ['', 'https://dojova.app/academies/votre-academie'],
  ])('puts slug %j at %s', (slug, url) => {
    expect(publicPageUrl(slug, 'https://dojova.app')).toBe(url);
  });
});

describe('place coordinates', () => {
  it.each([
    [{ latitude: 48.8686, longitude: 2.3314 }, [48.8686, 2.3314]],
    [{ latitude: null, longitude: null }, null],
    [{ latitude: 48.8, longitude: null }, null],
    [{ latitude: 0, longitude: 0 }, null],
    [{ latitude: 0, longitude: 12.5 }, [0, 12.5]],
  ])('%j shows as %j', (place, shown) => {
    expect(knownCoordinates(place)).toEqual(shown);
  });
});

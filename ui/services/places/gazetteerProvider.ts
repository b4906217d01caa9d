import { GAZETTEER, US_STATES, type GazetteerCountry } from '@/constants/gazetteer';
import { getApiLanguage } from '@/services/apiSession';
import { newPlaceSessionToken } from './sessionToken';
import {
  GooglePlacesApiError,
  type PlaceDetails,
  type PlacePrediction,
  type PlaceSearchProvider,
} from './types';

/**
 * The default place search: matches what the user types against the offline gazetteer. The
 * typed text is "street part, then a city" as people write addresses ("12 rue de la Paix, Paris",
 * "12 rue de la Paix 75002 Paris", "Calle Mayor 5 Madrid"); the street part is kept as typed and
 * the city brings its postal code, country and coordinates.
 */

export interface GazetteerCity {
  id: string;
  name: string;
  postalCodes: readonly string[];
  /** Département, province, canton or state name. */
  region: string;
  /** The state's abbreviation for the United States, else empty. */
  regionCode: string;
  country: GazetteerCountry;
  latitude: number;
  longitude: number;
}

const MAX_INPUT_LENGTH = 300;
const MAX_STREET_LENGTH = 160;
const MAX_PREDICTIONS = 5;
/** A partly typed city is looked up once this many characters of it are there. */
const MIN_PREFIX_LENGTH = 3;
/** The longest city name, in words ("Las Palmas de Gran Canaria", "Saint-Étienne-du-Rouvray"). */
const MAX_CITY_WORDS = 6;
const ID_PREFIX = 'gz';

/** Accent-, case- and punctuation-blind words; "St"/"Ste" read as "Saint"/"Sainte". */
export function foldWords(text: string): string[] {
  const plain = text
    .normalize('NFD')
    .replace(/\p{M}/gu, '')
    .toLowerCase()
    .replace(/œ/g, 'oe')
    .replace(/æ/g, 'ae')
    .replace(/ß/g, 'ss');
  return (plain.match(/[\p{L}\p{N}]+/gu) ?? []).map((word) =>
    word === 'st' ? 'saint' : word === 'ste' ? 'sainte' : word,
  );
}

export function foldText(text: string): string {
  return foldWords(text).join(' ');
}

// ---------------------------------------------------------------------------------------------
// The index, built once.

interface Index {
  byId: Map<string, GazetteerCity>;
  /** Position in the gazetteer: larger towns come first. */
  order: Map<string, number>;
  byName: Map<string, GazetteerCity[]>;
  byPostalCode: Map<string, GazetteerCity[]>;
  /** All name keys in gazetteer order, for partly typed names. */
  names: Array<{ key: string; city: GazetteerCity }>;
  countries: Map<string, GazetteerCountry>;
  regions: Set<string>;
  states: Map<string, string>;
}

function push<K, V>(map: Map<K, V[]>, key: K, value: V): void {
  const list = map.get(key);
  if (list) {
    if (!list.includes(value)) list.push(value);
  } else map.set(key, [value]);
}

function buildIndex(): Index {
  const index: Index = {
    byId: new Map(),
    order: new Map(),
    byName: new Map(),
    byPostalCode: new Map(),
    names: [],
    countries: new Map(),
    regions: new Set(),
    states: new Map(),
  };
  for (const [code, name] of Object.entries(US_STATES)) {
    index.states.set(code.toLowerCase(), code);
    index.states.set(foldText(name), code);
  }
  for (const country of GAZETTEER) {
    for (const alias of [country.name, ...country.aliases]) index.countries.set(foldText(alias), country);
    const seen = new Map<string, number>();
    for (const [name] of country.rows) seen.set(foldText(name), (seen.get(foldText(name)) ?? 0) + 1);
    for (const [name, postal, region, latitude, longitude, aliases] of country.rows) {
      const postalCodes = postal ? postal.split(' ') : [];
      const slug = foldWords(name).join('-');
      const duplicate = (seen.get(foldText(name)) ?? 0) > 1;
      const id = `${country.code.toLowerCase()}-${slug}${duplicate ? `-${postalCodes[0] ?? ''}` : ''}`;
      const isUs = country.code === 'US';
      const city: GazetteerCity = {
        id,
        name,
        postalCodes,
        region: isUs ? (US_STATES[region] ?? region) : region,
        regionCode: isUs ? region : '',
        country,
        latitude,
        longitude,
      };
      index.byId.set(id, city);
      index.order.set(id, index.order.size);
      index.regions.add(foldText(city.region));
      for (const label of [name, ...(aliases ? aliases.split('|') : [])]) {
        const key = foldText(label);
        push(index.byName, key, city);
        index.names.push({ key, city });
      }
      for (const code of postalCodes) push(index.byPostalCode, code, city);
    }
  }
  return index;
}

let builtIndex: Index | null = null;
function theIndex(): Index {
  builtIndex ??= buildIndex();
  return builtIndex;
}

export function gazetteerCity(id: string): GazetteerCity | undefined {
  return theIndex().byId.get(id);
}

// ---------------------------------------------------------------------------------------------
// Reading the typed text.

interface Token {
  folded: string;
  start: number;
  end: number;
  /** Digits that can be a postal code ("75002", "1000", "1100-053"). */
  postal: string | null;
}

function tokenize(text: string): Token[] {
  const tokens: Token[] = [];
  for (const match of text.matchAll(/[\p{L}\p{N}]+/gu)) {
    const start = match.index;
    const end = start + match[0].length;
    const previous = tokens[tokens.length - 1];
    // Portuguese codes are written "1100-053": one token, not two numbers.
    if (
      previous?.postal &&
      /^\d{4}$/.test(previous.postal) &&
      /^\d{3}$/.test(match[0]) &&
      text.slice(previous.end, start) === '-'
    ) {
      previous.postal = `${previous.postal}-${match[0]}`;
      previous.folded = previous.postal;
      previous.end = end;
      continue;
    }
    const folded = foldWords(match[0]).join(' ');
    tokens.push({ folded, start, end, postal: /^\d{4,5}$/.test(match[0]) ? match[0] : null });
  }
  return tokens;
}

interface Tail {
  country: GazetteerCountry | null;
  state: string | null;
  region: string | null;
  postal: string | null;
}

const wordsOf = (tokens: Token[], from: number, to: number) =>
  tokens
    .slice(from, to)
    .map((token) => token.folded)
    .join(' ');

/**
 * What may follow the city: a postal code, a state, a region and a country, in any order
 * ("Paris 75002", "Austin, TX 78701, USA", "Saint-Denis, La Réunion"). Null when the tokens
 * are anything else: then the city is not where this reading put it.
 */
function readTail(tokens: Token[], from: number): Tail | null {
  const index = theIndex();
  const tail: Tail = { country: null, state: null, region: null, postal: null };
  let end = tokens.length;
  while (end > from) {
    let consumed = false;
    for (let size = Math.min(4, end - from); size >= 1 && !consumed; size--) {
      const words = wordsOf(tokens, end - size, end);
      if (!tail.country && index.countries.has(words)) {
        tail.country = index.countries.get(words)!;
      } else if (!tail.state && index.states.has(words)) {
        tail.state = index.states.get(words)!;
      } else if (!tail.region && index.regions.has(words)) {
        tail.region = words;
      } else if (size === 1 && !tail.postal && tokens[end - 1]!.postal) {
        tail.postal = tokens[end - 1]!.postal;
      } else if (size === 1 && end === tokens.length && /^\d{1,3}$/.test(words)) {
        // The first digits of a postal code still being typed ("Lyon 690").
      } else continue;
      end -= size;
      consumed = true;
    }
    if (!consumed) return null;
  }
  return tail;
}

function fitsTail(city: GazetteerCity, tail: Tail): boolean {
  if (tail.country && tail.country !== city.country) return false;
  if (tail.state && city.regionCode !== tail.state) return false;
  if (tail.region && foldText(city.region) !== tail.region) return false;
  return true;
}

/** Whether a typed postal code can belong to the city: listed, or of the same area. */
function postalFits(city: GazetteerCity, postal: string): boolean {
  const portuguese = city.country.code === 'PT';
  if (portuguese ? !/^\d{4}(-\d{3})?$/.test(postal) : !city.country.postalCode.test(postal)) return false;
  if (city.postalCodes.length === 0) return true;
  const code = portuguese ? postal.slice(0, 4) : postal;
  return city.postalCodes.some((known) => known === code || known.slice(0, 2) === code.slice(0, 2));
}

/** The postal code to show: the typed one when it fits, else the city's only code. */
export function postalCodeFor(city: GazetteerCity, typed: string | null): string {
  if (typed && city.country.postalCode.test(typed) && postalFits(city, typed)) return typed;
  const [only, ...others] = city.postalCodes;
  return only && others.length === 0 && city.country.postalCode.test(only) ? only : '';
}

function cleanStreet(text: string): string {
  return text
    .replace(/[\p{Cc}\p{Cf}]/gu, ' ')
    .replace(/^[\s,;:–—-]+|[\s,;:–—-]+$/g, '')
    .replace(/\s+/g, ' ')
    .slice(0, MAX_STREET_LENGTH)
    .trim();
}

interface Reading {
  city: GazetteerCity;
  street: string;
  postal: string | null;
  /** Higher reads better: the city at the end, an agreeing postal code, a full name. */
  rank: number;
  order: number;
}

function readingsOf(text: string): Reading[] {
  const index = theIndex();
  const tokens = tokenize(text);
  const readings: Reading[] = [];
  if (!tokens.length) return readings;

  const add = (city: GazetteerCity, streetEnd: number, postal: string | null, rank: number) => {
    const street = cleanStreet(text.slice(0, streetEnd));
    const agrees = postal ? postalFits(city, postal) : false;
    readings.push({ city, street, postal, rank: rank + (agrees ? 50 : postal ? -50 : 0), order: 0 });
  };

  // A whole city name, with only a postal code, state, region or country after it.
  for (let cityEnd = tokens.length; cityEnd >= 1 && cityEnd >= tokens.length - 8; cityEnd--) {
    const tail = readTail(tokens, cityEnd);
    if (!tail) continue;
    for (let cityStart = Math.max(0, cityEnd - MAX_CITY_WORDS); cityStart < cityEnd; cityStart++) {
      const cities = index.byName.get(wordsOf(tokens, cityStart, cityEnd));
      if (!cities) continue;
      const before = tokens[cityStart - 1];
      const leadingPostal = !tail.postal && before?.postal ? before.postal : null;
      const streetEnd = leadingPostal ? before!.start : tokens[cityStart]!.start;
      // A state, region or country after the name confirms it ("Seattle, Washington").
      const confirmed = tail.country || tail.state || tail.region ? 4 : 0;
      for (const city of cities.filter((candidate) => fitsTail(candidate, tail))) {
        add(
          city,
          streetEnd,
          tail.postal ?? leadingPostal,
          100 + cityEnd * 2 + (cityEnd - cityStart) + confirmed,
        );
      }
      break; // the longest name ending here wins ("Saint-Denis" over "Denis")
    }
  }

  // Only a postal code: "12 rue de la Paix 75002".
  if (readings.length) return readings;
  const last = tokens[tokens.length - 1]!;
  if (last.postal) {
    const cities =
      index.byPostalCode.get(last.postal) ?? index.byPostalCode.get(last.postal.slice(0, 4)) ?? [];
    for (const city of cities) add(city, last.start, last.postal, 60);
  }

  // A city name still being typed at the end: "12 rue de la Paix, Par".
  if (readings.length) return readings;
  for (let start = tokens.length - 1; start >= Math.max(0, tokens.length - 3); start--) {
    const typed = wordsOf(tokens, start, tokens.length);
    if (typed.length < MIN_PREFIX_LENGTH || /^\d/.test(typed)) continue;
    const before = tokens[start - 1];
    const leadingPostal = before?.postal ?? null;
    for (const { key, city } of index.names) {
      if (key !== typed && key.startsWith(typed)) {
        add(
          city,
          leadingPostal ? before!.start : tokens[start]!.start,
          leadingPostal,
          10 + (tokens.length - start),
        );
      }
    }
  }

  return readings;
}

/** The best readings of the typed text, one per city and street, best first. */
export function matchGazetteer(text: string, limit = MAX_PREDICTIONS): Reading[] {
  const readings = readingsOf(text.normalize('NFC'));
  const { order } = theIndex();
  for (const reading of readings) reading.order = order.get(reading.city.id) ?? 0;
  readings.sort((a, b) => b.rank - a.rank || a.order - b.order);
  const seen = new Set<string>();
  const best: Reading[] = [];
  for (const reading of readings) {
    const key = `${reading.city.id}\u0000${reading.street}`;
    if (seen.has(reading.city.id) || seen.has(key)) continue;
    seen.add(reading.city.id);
    seen.add(key);
    best.push(reading);
    if (best.length === limit) break;
  }
  return best;
}

// ---------------------------------------------------------------------------------------------
// Streets and addresses.

export interface StreetParts {
  street_number: string;
  street_name: string;
}

const capitalised = (text: string) => (text ? text[0]!.toLocaleUpperCase('fr') + text.slice(1) : text);

/** "12 rue de la Paix", "12 bis, rue…", "Calle Mayor, 5", "Bahnhofstrasse 10" → number and name. */
export function parseStreet(text: string): StreetParts {
  const street = cleanStreet(text);
  if (!street) return { street_number: '', street_name: '' };
  if (/^\d+[a-z]?$/i.test(street)) return { street_number: street, street_name: '' };
  const numberFirst =
    /^(\d+(?:\s*[-/]\s*\d+)?(?:\s?(?:bis|ter|quater)\b|[a-z]\b)?)\s*,?\s+(.*\p{L}.*)$/iu.exec(street);
  if (numberFirst) {
    return { street_number: numberFirst[1]!.replace(/\s+/g, ' '), street_name: capitalised(numberFirst[2]!) };
  }
  const numberLast = /^(\D.*?)\s*,?\s+(?:n[°ºo.]\s*)?(\d+[a-z]?(?:\s*[-/]\s*\d+)?)$/i.exec(street);
  if (numberLast) {
    return { street_number: numberLast[2]!.replace(/\s+/g, ''), street_name: capitalised(numberLast[1]!) };
  }
  return { street_number: '', street_name: capitalised(street) };
}

function streetLine(country: GazetteerCountry, parts: StreetParts): string {
  const { street_number: number, street_name: name } = parts;
  if (!number || !name) return number || name;
  return country.numberFirst ? `${number} ${name}` : `${name} ${number}`;
}

function cityLine(city: GazetteerCity, postal: string): string {
  if (city.country.code === 'US')
    return [city.name, [city.regionCode, postal].filter(Boolean).join(' ')].join(', ');
  return postal ? `${postal} ${city.name}` : city.name;
}

// ---------------------------------------------------------------------------------------------
// Place ids: "gz:<city id>:<postal code>:<street, URI-encoded>". They come back from the
// screen, so every part is checked again when read.

export function encodePlaceId(city: GazetteerCity, postal: string, street: string): string {
  return [ID_PREFIX, city.id, postal, encodeURIComponent(street)].join(':');
}

export function decodePlaceId(
  placeId: unknown,
): { city: GazetteerCity; postal: string; street: string } | null {
  if (typeof placeId !== 'string' || placeId.length > 1000) return null;
  const parts = placeId.split(':');
  if (parts.length !== 4 || parts[0] !== ID_PREFIX) return null;
  const city = gazetteerCity(parts[1]!);
  if (!city) return null;
  const postal = parts[2]!;
  if (postal && !(city.country.postalCode.test(postal) && postalFits(city, postal))) return null;
  let street: string;
  try {
    street = decodeURIComponent(parts[3]!);
  } catch {
    return null;
  }
  return { city, postal, street: cleanStreet(street) };
}

function predictionFor(reading: Reading): PlacePrediction {
  const postal = postalCodeFor(reading.city, reading.postal);
  const where = [cityLine(reading.city, postal), countryName(reading.city.country)].join(', ');
  return {
    place_id: encodePlaceId(reading.city, postal, reading.street),
    description: reading.street ? `${reading.street}, ${where}` : where,
    main_text: reading.street || reading.city.name,
    secondary_text: where,
  };
}

/**
 * The country's name in the user's language where the platform knows it (the gazetteer itself
 * holds the French names only).
 */
export function countryName(country: GazetteerCountry, language = getApiLanguage()): string {
  if (language === 'fr') return country.name;
  try {
    return new Intl.DisplayNames([language], { type: 'region' }).of(country.code) ?? country.name;
  } catch {
    return country.name;
  }
}

export function gazetteerDetails(placeId: string): PlaceDetails | null {
  const decoded = decodePlaceId(placeId);
  if (!decoded) return null;
  const { city, postal, street } = decoded;
  const parts = parseStreet(street);
  const line = streetLine(city.country, parts);
  return {
    formatted_address: [line, cityLine(city, postal), countryName(city.country)].filter(Boolean).join(', '),
    latitude: city.latitude,
    longitude: city.longitude,
    street_number: parts.street_number,
    street_name: parts.street_name,
    city: city.name,
    postal_code: postal,
    country: countryName(city.country),
    country_code: city.country.code,
    name: line || city.name,
  };
}

export function gazetteerPredictions(input: string): PlacePrediction[] {
  return matchGazetteer(input).map(predictionFor);
}

export const gazetteerProvider: PlaceSearchProvider = {
  label: 'Gazetteer',
  generateSessionToken: () => newPlaceSessionToken(),
  async autocomplete(input) {
    if (typeof input !== 'string' || input.length > MAX_INPUT_LENGTH) {
      throw new GooglePlacesApiError('INVALID_REQUEST', 'Gazetteer');
    }
    return gazetteerPredictions(input);
  },
  async getPlaceDetails(placeId) {
    return gazetteerDetails(placeId);
  },
};

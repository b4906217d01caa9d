import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { getWeightCategoryLabel } from '@/constants/weightCategories';
import { mailLinkFor, mapsLinkFor, phoneLinkFor } from '@/lib/externalLinks';
import { preloadDateLocale } from '@/utils/dateLocale';
import { formatBirthday, fullNameOf, initialsOf } from '@/utils/profileDisplay';

describe('the name shown in the account hub', () => {
  it.each([
    ['Léa', 'Martin', 'Léa Martin'],
    [undefined, 'Martin', 'Martin'],
    ['  ', 'Martin', 'Martin'],
    ['Léa', null, 'Léa'],
    ['', '', null],
    [undefined, undefined, null],
    [' Léa ', ' Martin ', 'Léa Martin'],
  ])('first %j, last %j → %j', (firstName, lastName, expected) => {
    expect(fullNameOf({ firstName, lastName })).toBe(expected);
  });

  it('uses up to two initials, and a question mark without a name', () => {
    expect(initialsOf({ firstName: 'léa', lastName: 'martin' })).toBe('LM');
    expect(initialsOf({ lastName: 'Martin' })).toBe('M');
    expect(initialsOf({})).toBe('?');
  });
});

describe('the date of birth', () => {
  const zone = process.env.TZ;
  afterAll(() => {
    process.env.TZ = zone;
  });
  beforeAll(async () => {
    // West of Greenwich, where midnight UTC is still the day before.
    process.env.TZ = 'America/New_York';
    expect(new Date('1990-05-01T00:00:00Z').getDate()).toBe(30);
    await preloadDateLocale('en');
  });

  it.each([
    ['1992-03-14T00:00:00Z', 'en', '14 March 1992'],
    // Sent as midnight UTC, it is still the 1st everywhere, whatever the time zone.
    ['1990-05-01T00:00:00.000Z', 'fr', '1 mai 1990'],
    ['1990-05-01', 'en', '1 May 1990'],
    ['not a date', 'en', ''],
    [undefined, 'en', ''],
  ])('%j in %s reads %j', (value, language, expected) => {
    expect(formatBirthday(value, language)).toBe(expected);
  });
});

describe('the weight class label', () => {
  it.each([
    ['meio_pesado', 'Meio Pesado'],
    ['meio_pesado_f', 'Meio Pesado'],
    ['galo_m', 'Galo'],
    ['open', 'open'],
    ['unknown_m', 'unknown_m'],
  ])('%s → %s', (value, label) => {
    expect(getWeightCategoryLabel(value)).toBe(label);
  });
});

describe('links to the academy’s address, phone and e-mail', () => {
  it.each([
    ['+33 4 72 00 00 00', 'tel:+33472000000'],
    ['04.72.00.00.00', 'tel:0472000000'],
    ['12', null],
    ['call me', null],
  ])('phone %j → %j', (phone, link) => {
    expect(phoneLinkFor(phone)).toBe(link);
  });

  it.each([
    ['contact@gbl.example', 'mailto:contact@gbl.example'],
    [' contact@gbl.example ', 'mailto:contact@gbl.example'],
    ['a@b.example?bcc=everyone@x.example', null],
    ['not an address', null],
  ])('e-mail %j → %j', (email, link) => {
    expect(mailLinkFor(email)).toBe(link);
  });

  it('searches the maps for the whole address, encoded', () => {
    expect(mapsLinkFor('12 rue de la République & co')).toMatch(
      /12%20rue%20de%20la%20R%C3%A9publique%20%26%20co$/,
    );
    expect(mapsLinkFor('  ')).toBeNull();
  });
});

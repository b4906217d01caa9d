import { describe, expect, it } from 'vitest';
import { getDeviceLanguage, getSystemLocaleString, getSystemLocaleTag } from '@/utils/deviceLanguage';

describe('getDeviceLanguage', () => {
  it.each([
    [['pt-BR'], 'pt-BR'],
    [['pt-AO'], 'pt-PT'],
    [['pt'], 'pt-PT'],
    [['zh-CN'], 'fr'],
    [['en-GB'], 'en'],
    [['ja-JP'], 'ja'],
    [['zh-TW', 'nl-BE', 'en-US'], 'nl'],
    [['de_AT'], 'de'],
    [[], 'fr'],
  ])('%j → %s', (locales, language) => {
    expect(getDeviceLanguage(locales)).toBe(language);
  });
});

describe('getSystemLocaleTag', () => {
  it.each([
    [['fr', 'en-US'], 'en-US'],
    [['de'], 'de'],
    [['es-419'], 'es-419'],
    [[], 'fr-FR'],
    [['C'], 'fr-FR'],
    [['C', 'de'], 'de'],
    [['c.UTF-8', 'nl-BE'], 'nl-BE'],
  ])('%j → %s', (locales, tag) => {
    expect(getSystemLocaleTag(locales)).toBe(tag);
  });

  it('writes underscores as hyphens in the string form', () => {
    expect(getSystemLocaleString(['en_GB'])).toBe('en-GB');
  });
});

import { beforeAll, describe, expect, it } from 'vitest';
import { applyCatalogLanguage, i18n } from '@/i18n/i18n';
import type { LanguageCode } from '@/i18n/languages';

describe('text lookup', () => {
  beforeAll(() => applyCatalogLanguage('en'));

  it('shows the key path, without namespace, for a missing key unless a default text is given', () => {
    expect(i18n.t('common:noSuch.key')).toBe('noSuch.key');
    expect(i18n.t('auth:noSuch.key', { defaultValue: 'Fallback' })).toBe('Fallback');
  });

  it('looks a bare key up in the screen namespace, then in common', () => {
    const t = i18n.getFixedT(null, ['auth', 'common']);
    expect(t('login.submitButton')).toBe('Log in');
    expect(t('buttons.ok')).toBe('OK');
    expect(t('errors:http.429')).toBe('Too many requests. Please wait a moment.');
  });

  it('fills placeholders without escaping', () => {
    expect(i18n.t('auth:login.versionLabel', { version: '<1.0.9 & co>' })).toBe('Version <1.0.9 & co>');
  });
});

describe('plural variants', () => {
  it.each<[LanguageCode, number, string]>([
    ['en', 0, 'No workshops'],
    ['en', 1, '1 workshop'],
    ['en', 2, '2 workshops'],
    ['fr', 0, 'Aucun stage'],
    ['fr', 1, '1 stage'],
    ['fr', 1_000_000, '1000000 stages'],
    ['ja', 1, '1 件の講習会'],
    ['pt-BR', 3, '3 seminários'],
  ])('%s, count %i', async (language, count, expected) => {
    await applyCatalogLanguage(language);
    expect(i18n.t('stages:header.count', { count })).toBe(expected);
  });
});

describe('switching language', () => {
  it('holds only the current language in memory, keeping pt-PT and pt-BR apart', async () => {
    await applyCatalogLanguage('pt-PT');
    expect(i18n.t('auth:login.passwordLabel')).toBe('Palavra-passe');
    await applyCatalogLanguage('pt-BR');
    expect(i18n.language).toBe('pt-BR');
    expect(i18n.t('auth:login.passwordLabel')).toBe('Senha');
    expect(i18n.hasResourceBundle('pt-PT', 'auth')).toBe(false);
    expect(document.documentElement.lang).toBe('pt-BR');
  });
});

describe('languages asked for in quick succession', () => {
  it('ends on the last one asked', async () => {
    await applyCatalogLanguage('en');
    // Japanese still has to load when English, already in memory, is asked for again.
    await Promise.all([applyCatalogLanguage('ja'), applyCatalogLanguage('en')]);
    expect(i18n.language).toBe('en');
    expect(i18n.t('common:buttons.close')).toBe('Close');
    expect(i18n.hasResourceBundle('ja', 'common')).toBe(false);
  });
});

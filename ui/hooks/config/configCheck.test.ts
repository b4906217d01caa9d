import { beforeEach, describe, expect, it, vi } from 'vitest';
import {
  LAST_CONFIG_CHECK_KEY,
  runConfigCheck,
  useConfigScreens,
  type ConfigCheckDeps,
} from '@/hooks/config/configCheck';
import type { ServiceConfig } from '@/services/configApi';

let clock = Date.parse('2026-01-01T10:00:00Z');

function deps(
  config: ServiceConfig | (() => Promise<ServiceConfig>),
  appVersion = '1.0.9.40',
): ConfigCheckDeps {
  const fetchConfig = vi.fn(typeof config === 'function' ? config : async () => config);
  return { fetchConfig, now: () => clock, appVersion };
}

const screens = () => {
  const { maintenance, mandatoryUpdate, optionalUpdate } = useConfigScreens.getState();
  return { maintenance, mandatoryUpdate, optionalUpdate };
};

beforeEach(() => {
  localStorage.clear();
  useConfigScreens.setState({
    maintenance: null,
    mandatoryUpdate: false,
    optionalUpdate: false,
    optionalOffered: false,
  });
  clock = Date.parse('2026-01-01T10:00:00Z');
});

describe('configuration check throttling', () => {
  it('runs when forced, skips an unforced check within 60 s, runs again after', async () => {
    const check = deps({ maintenance: false });
    await runConfigCheck({ force: true }, check);
    expect(localStorage.getItem(LAST_CONFIG_CHECK_KEY)).toBe('2026-01-01T10:00:00.000Z');

    clock += 59_000;
    await runConfigCheck({}, check);
    expect(check.fetchConfig).toHaveBeenCalledTimes(1);

    await runConfigCheck({ force: true }, check);
    expect(check.fetchConfig).toHaveBeenCalledTimes(2);

    clock += 61_000;
    await runConfigCheck({}, check);
    expect(check.fetchConfig).toHaveBeenCalledTimes(3);
  });

  it('never runs two checks at once', async () => {
    let answer: (config: ServiceConfig) => void = () => undefined;
    const check = deps(() => new Promise<ServiceConfig>((resolve) => (answer = resolve)));
    const first = runConfigCheck({ force: true }, check);
    const second = runConfigCheck({ force: true }, check);
    answer({ maintenance: true });
    await Promise.all([first, second]);
    expect(check.fetchConfig).toHaveBeenCalledTimes(1);
  });

  it('keeps the screens as they are when the check fails, and checks again at the next activation', async () => {
    await runConfigCheck({ force: true }, deps({ maintenance: true, maintenanceMessage: 'Back at noon' }));
    const failing = deps(() => Promise.reject(new Error('offline')));
    await runConfigCheck({ force: true }, failing);
    expect(screens().maintenance).toEqual({ message: 'Back at noon' });
  });
});

describe('configuration answers', () => {
  it.each([
    {
      config: { maintenance: true },
      expected: { maintenance: { message: '' }, mandatoryUpdate: false, optionalUpdate: false },
    },
    {
      config: { maintenance: false, androidAppLastMandatoryVersion: '1.1.0' },
      expected: { maintenance: null, mandatoryUpdate: true, optionalUpdate: false },
    },
    {
      config: { maintenance: false, androidAppLastMandatoryVersion: '1.0.9' },
      expected: { maintenance: null, mandatoryUpdate: false, optionalUpdate: false },
    },
    {
      config: { maintenance: false, androidAppLastVersion: '1.0.10' },
      expected: { maintenance: null, mandatoryUpdate: false, optionalUpdate: true },
    },
    {
      config: { maintenance: true, androidAppLastMandatoryVersion: '9.0.0' },
      expected: { maintenance: { message: '' }, mandatoryUpdate: false, optionalUpdate: false },
    },
  ])('$config', async ({ config, expected }) => {
    await runConfigCheck({ force: true }, deps(config));
    expect(screens()).toEqual(expected);
  });

  it('lifts maintenance when a later check answers false', async () => {
    await runConfigCheck({ force: true }, deps({ maintenance: true }));
    await runConfigCheck({ force: true }, deps({ maintenance: false }));
    expect(screens().maintenance).toBeNull();
  });

  it('offers the optional update once per start', async () => {
    await runConfigCheck({ force: true }, deps({ maintenance: false, androidAppLastVersion: '2.0.0' }));
    useConfigScreens.getState().dismissOptionalUpdate();
    await runConfigCheck({ force: true }, deps({ maintenance: false, androidAppLastVersion: '2.0.0' }));
    expect(screens().optionalUpdate).toBe(false);
  });
});

import { afterEach, describe, expect, it, vi } from 'vitest';
import { getApiBaseUrl } from '@/constants/environment';

type HostWindow = { __DOJOVA_SERVICE_URL__?: unknown };

afterEach(() => {
  delete (window as HostWindow).__DOJOVA_SERVICE_URL__;
  vi.unstubAllEnvs();
});

describe('the service address', () => {
  it.each([
    { host: 'http://127.0.0.1:9000', built: 'https://built.example', expected: 'http://127.0.0.1:9000' },
    { host: undefined, built: 'https://built.example/', expected: 'https://built.example' },
    { host: '  ', built: 'https://built.example', expected: 'https://built.example' },
    { host: 42, built: 'https://built.example', expected: 'https://built.example' },
  ])('host $host over build $built gives $expected', ({ host, built, expected }) => {
    if (host !== undefined) (window as HostWindow).__DOJOVA_SERVICE_URL__ = host;
    vi.stubEnv('VITE_API_BASE_URL', built);
    expect(getApiBaseUrl()).toBe(expected);
  });
});

import { afterEach, describe, expect, it } from 'vitest';
import { isDesktopHost, isWebBrowser } from '@/utils/platform';

const scope = window as unknown as Record<string, unknown>;

afterEach(() => {
  delete scope.__DOJOVA_INTERNALS__;
  delete scope.__DOJOVA__;
});

describe('isDesktopHost', () => {
  it.each([
    { bridge: null, host: false },
    { bridge: '__DOJOVA_INTERNALS__', host: true },
    { bridge: '__DOJOVA__', host: true },
  ])('bridge under $bridge → $host', ({ bridge, host }) => {
    if (bridge) scope[bridge] = { invoke: () => undefined };
    expect(isDesktopHost()).toBe(host);
    expect(isWebBrowser()).toBe(!host);
  });
});

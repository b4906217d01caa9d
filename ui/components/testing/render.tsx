import { MantineProvider } from '@mantine/core';
import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { cleanup, render } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeAll, vi } from 'vitest';
import { applyCatalogLanguage } from '@/i18n/i18n';

/**
 * Gives jsdom the browser pieces Mantine relies on and jsdom lacks. Call once before the first
 * render; a stub already there is kept.
 */
export function fillJsdomGaps(): void {
  // jsdom has no media queries; Mantine's colour scheme reads them.
  window.matchMedia ??= ((query: string) => ({
    matches: false,
    media: query,
    onchange: null,
    addListener: () => undefined,
    removeListener: () => undefined,
    addEventListener: () => undefined,
    removeEventListener: () => undefined,
    dispatchEvent: () => false,
  })) as typeof window.matchMedia;
  // Scroll areas measure themselves; jsdom has nothing to measure.
  globalThis.ResizeObserver ??= class {
    observe() {}
    unobserve() {}
    disconnect() {}
  } as unknown as typeof ResizeObserver;
}

/** Renders `ui` inside the theme provider, and the query client's provider when one is given. */
export function renderWithProviders(ui: ReactNode, { queryClient }: { queryClient?: QueryClient } = {}) {
  return render(
    <MantineProvider>
      {queryClient ? <QueryClientProvider client={queryClient}>{ui}</QueryClientProvider> : ui}
    </MantineProvider>,
  );
}

/**
 * The hooks of a file of screen tests: jsdom's gaps filled and English texts before the first
 * test; after each, the document emptied and every spy restored. Call it at the top of the file.
 */
export function setUpScreenTests(): void {
  beforeAll(async () => {
    fillJsdomGaps();
    await applyCatalogLanguage('en');
  });
  afterEach(() => {
    cleanup();
    vi.restoreAllMocks();
  });
}

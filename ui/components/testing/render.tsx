import { MantineProvider } from '@mantine/core';
import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { cleanup, render } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeAll, vi } from 'vitest';
import { applyCatalogLanguage } from '@/i18n/i18n';

/** Renders `ui` inside the theme provider, and the query client's provider when one is given. */
export function renderWithProviders(ui: ReactNode, { queryClient }: { queryClient?: QueryClient } = {}) {
  return render(
    <MantineProvider>
      {queryClient ? <QueryClientProvider client={queryClient}>{ui}</QueryClientProvider> : ui}
    </MantineProvider>,
  );
}

/**
 * The hooks of a file of screen tests: English texts before the first test; after each, the
 * document emptied and every spy restored. Call it at the top of the file.
 */
export function setUpScreenTests(): void {
  beforeAll(async () => {
    await applyCatalogLanguage('en');
  });
  afterEach(() => {
    cleanup();
    vi.restoreAllMocks();
  });
}

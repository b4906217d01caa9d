import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  localStorage.clear();
});

async function openApplication(storedPreference: string | null, systemLocales: string[]) {
  vi.resetModules();
  if (storedPreference) {
    localStorage.setItem(
      'kora-language-storage',
      JSON.stringify({ state: { preference: storedPreference }, version: 0 }),
    );
  }
  vi.spyOn(navigator, 'languages', 'get').mockReturnValue(systemLocales);
  // Keep the session restore running so the start screen stays up to be read.
  vi.doMock('@/hooks/auth/session', async (importOriginal) => ({
    ...(await importOriginal<typeof import('@/hooks/auth/session')>()),
    restoreSession: () => new Promise<void>(() => undefined),
  }));
  const { AppProviders } = await import('@/lib/AppProviders');
  render(<AppProviders />);
}

describe('the first screen', () => {
  it.each([
    { preference: null, system: ['fr-FR'], tagline: 'La gestion de votre académie d’arts martiaux' },
    { preference: null, system: ['zh-CN'], tagline: 'La gestion de votre académie d’arts martiaux' },
    { preference: 'en', system: ['fr-FR'], tagline: 'Running your martial arts academy' },
    { preference: 'fr', system: ['en-US'], tagline: 'La gestion de votre académie d’arts martiaux' },
  ])(
    'preference $preference on a $system system shows "$tagline" and nothing before',
    async ({ preference, system, tagline }) => {
      await openApplication(preference, system);
      expect(screen.queryByTestId('start-screen')).toBeNull();

      await screen.findByTestId('start-screen');
      expect(screen.getByText(tagline)).toBeTruthy();
    },
    // The first import of the whole application (every screen's module) is slow on a busy machine.
    20_000,
  );
});

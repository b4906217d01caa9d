import { MantineProvider } from '@mantine/core';
import { QueryClientProvider } from '@tanstack/react-query';
import { RouterProvider } from '@tanstack/react-router';
import { I18nextProvider } from 'react-i18next';
import { AuthProvider } from '@/hooks/auth/AuthProvider';
import { i18n } from '@/i18n/i18n';
import { LanguageGate } from '@/lib/LanguageGate';
import { queryClient } from '@/lib/queryClient';
import { router } from '@/lib/router';
import { theme } from '@/lib/theme';

export function AppProviders() {
  return (
    <I18nextProvider i18n={i18n}>
      <MantineProvider theme={theme} defaultColorScheme="auto">
        <QueryClientProvider client={queryClient}>
          <LanguageGate>
            <AuthProvider>
              <RouterProvider router={router} />
            </AuthProvider>
          </LanguageGate>
        </QueryClientProvider>
      </MantineProvider>
    </I18nextProvider>
  );
}
